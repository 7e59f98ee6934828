local m, h, g = {}, {}, {}
vz_performance.getAllStatistics(m, h, g)
vz_performance.getPoolStatistics(h, 0, 0.5)
vz_performance.getPoolMgrStatistics(g, -1e300)
vz_performance.resetAllStatistics()
return m.Report, pcall(vz_performance.getAllStatistics, m), pcall(vz_performance.getHeapStatistics, Vector:new())
