function ( { local = ;
