-- Calls every registered function and property of the script interface with nothing, nil, values of
-- the wrong type, extreme numbers, long and odd strings, and live, destroyed and foreign handles. The
-- host must come through it all; the progress file says how far it got, a member at a time, so that a
-- host that falls over names the member it fell at.

local progress = assert(io.open("sweep_progress.txt", "w"))
local function note(text)
    progress:write(text, "\n")
    progress:flush()
end

-- Members that end the run, start it again or replace the game's scene (and these scripts with it) are
-- left out.
local function leftOut(path, name)
    return name:find("Quit") or name:find("[Rr]e[Ss]tart") or name:find("ReallyClearAll") or
        name:find("LoadLevel") or name:find("UnloadLevel") or name:find("LoadScene") or name:find("UnloadScene") or
        name:find("LoadEmptyScene") or name == "ClearAll"
end

-- Every type table, found from the globals.
local function typeTables()
    local found, seen = {}, {}
    local function walk(t, prefix, depth)
        if depth > 8 or seen[t] then return end
        seen[t] = true
        for key, value in pairs(t) do
            if type(key) == "string" and type(value) == "table" and key ~= "_G" and key ~= "package" then
                if rawget(value, "__fullname") ~= nil then
                    found[#found + 1] = {path = prefix .. key, T = value}
                elseif getmetatable(value) == nil then
                    walk(value, prefix .. key .. ".", depth + 1)
                end
            end
        end
    end
    walk(_G, "", 0)
    table.sort(found, function(a, b) return a.path < b.path end)
    return found
end

-- Every instance table, by the type's short name.
local instanceTables = {}
for _, value in pairs(debug.getregistry()) do
    if type(value) == "table" then
        local name = rawget(value, "__typename")
        if type(name) == "string" and instanceTables[name] == nil then instanceTables[name] = value end
    end
end

local long = "http://127.0.0.1:9/" .. string.rep("x", 100000)
local odd = "http://127.0.0.1:9/\0\255\254<b>[c]{%s%n}</b>"
local holder = KilnEngine.Sceno.Create("sweep holder")
local foreign = KilnEngine.Sceno.Create("sweep foreign")
local function vector()
    local ok, v = pcall(function() return KilnEngine.Vector3(1, 2, 3) end)
    return ok and v or nil
end

-- The argument lists every function meets after a live handle (or on its own, for a static one).
local function argumentLists(dead)
    return {
        {}, {nil, nil, nil, nil}, {0}, {-1}, {math.maxinteger}, {math.mininteger}, {1e308}, {0 / 0},
        {-math.huge}, {""}, {long}, {odd}, {true}, {{1, 2, 3}}, {print}, {vector()}, {foreign}, {dead},
        {1, 1, 1, 1}, {-1, -1, -1, -1}, {math.maxinteger, math.maxinteger, math.maxinteger},
        {0 / 0, 0 / 0, 0 / 0, 0 / 0}, {foreign, 1, "", true, {}, nil, -1},
        {"1e9"}, {"-1"}, {2147483648}, {-2147483649}, {9007199254740993}, {1e9, 1e9, 1e9, 1e9},
        {"12", "12", "12"}, {-0.0}, {1 / 3}, {string.rep("\255", 5000)}, {{x = 1e308, y = 0 / 0, z = -1e308}},
    }
end

-- What a function meets after a handle that is nil, foreign, destroyed or no handle at all.
local function shortLists(dead)
    return {{}, {1, 1, 1}, {"", dead}}
end

-- A handle of a type: a component added to an object of its own, or a new instance.
local function makeHandle(entry, short)
    local ok, handle = pcall(function()
        local object = KilnEngine.Sceno.Create("sweep " .. entry.path)
        local component = object:GetOrAddComponent(short)
        if component ~= nil then return component end
        KilnEngine.Sceno.Destroy(object)
        return entry.T()
    end)
    if ok then return handle end
    return nil
end

local calls, members = 0, 0
local function try(f, ...)
    calls = calls + 1
    pcall(f, ...)
end

local function sweepFunction(path, name, f, selves, dead)
    members = members + 1
    note(path .. " " .. name)
    for _, self in ipairs(selves) do
        if self == false then
            for _, arguments in ipairs(argumentLists(dead)) do try(f, table.unpack(arguments, 1, 8)) end
        else
            local lists = self.live and argumentLists(dead) or shortLists(dead)
            for _, arguments in ipairs(lists) do try(f, self.value, table.unpack(arguments, 1, 8)) end
        end
    end
end

local function sweepProperty(path, name, pair, selves, dead, static)
    members = members + 1
    note(path .. " ." .. name)
    local getter, setter = pair[1], pair[2]
    for _, self in ipairs(selves) do
        local target = nil
        if not static then target = self.value end
        if getter then try(getter, target) end
        if setter then
            local lists = (static or self.live) and argumentLists(dead) or shortLists(dead)
            for _, arguments in ipairs(lists) do try(setter, target, arguments[1]) end
        end
    end
end

local function sweepTable(path, t, selves, dead, static)
    local names = {}
    for name in pairs(t) do
        if type(name) == "string" and not name:find("^__") and not leftOut(path, name) then names[#names + 1] = name end
    end
    table.sort(names)
    for _, name in ipairs(names) do
        local member = rawget(t, name)
        if type(member) == "function" then
            sweepFunction(path, name, member, selves, dead)
        elseif type(member) == "table" then
            sweepProperty(path, name, member, selves, dead, static)
        end
    end
end

-- The types, a few a frame, so that the frame's own work (deferred destruction, loads) runs between.
local entries = typeTables()
local prepared = {}
local cursor = 1
local done = false

-- Live and dead handles are made a frame before their type is swept, so that the dead ones are gone.
local function prepare(entry)
    local short = entry.path:match("([^.]+)$")
    local instance = instanceTables[short]
    local live = instance and makeHandle(entry, short)
    local dead = instance and makeHandle(entry, short)
    if dead ~= nil then pcall(KilnEngine.Object.Destroy, dead) end
    prepared[entry] = {instance = instance, live = live, dead = dead}
end

local function sweepType(entry)
    local p = prepared[entry]
    note("type " .. entry.path)
    local static = getmetatable(entry.T)
    if static then sweepTable(entry.path, static, {false}, p.dead, true) end
    if p.instance then
        local selves = {{value = nil}, {value = foreign}, {value = 1}}
        if p.dead ~= nil then selves[#selves + 1] = {value = p.dead} end
        if p.live ~= nil then selves[#selves + 1] = {value = p.live, live = true} end
        sweepTable(entry.path, p.instance, selves, p.dead, false)
    end
end

function hbr_lua_init(context, fromHost)
    note("types " .. #entries)
end

local frame = 0
function hbr_lua_update(deltaTime)
    if done then return end
    frame = frame + 1
    -- Sweep up to two types prepared in an earlier frame, then prepare the cursor few.
    local swept = 0
    while cursor <= #entries and swept < 2 and prepared[entries[cursor]] ~= nil and
        prepared[entries[cursor]].frame < frame do
        local entry = entries[cursor]
        cursor = cursor + 1
        local ok, failure = pcall(sweepType, entry)
        if not ok then note("sweep failed at " .. entry.path .. ": " .. tostring(failure)) end
        swept = swept + 1
    end
    for i = cursor, math.min(cursor + 3, #entries) do
        if prepared[entries[i]] == nil then
            prepare(entries[i])
            prepared[entries[i]].frame = frame
        end
    end
    if cursor > #entries then
        done = true
        note(string.format("done %d calls %d members %d types", calls, members, #entries))
        progress:close()
        KilnEngine.Application.Quit()
    end
end

function hbr_lua_late_update() end
function hbr_lua_notify(code, ...) end
function hbr_lua_destroy() end
function hbr_lua_on_error(text) end
function hbr_lua_on_hostside_error(text) end
