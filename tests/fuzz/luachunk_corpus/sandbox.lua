return loadstring(string.dump(function() end)), io, os.execute
