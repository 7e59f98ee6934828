local b = blob(2);
b[1] = 5;
b.constructor(8);
