-- Stand-in until the skip timer is written: one shared object that does nothing.
KVFSkipTimer = {}
function KVFSkipTimer:new() return self end
function KVFSkipTimer:init() end
function KVFSkipTimer:destroy() end
