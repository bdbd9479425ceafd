-- The gift area: an on-demand bundle that comes with neither the app nor its update. The Gift area
-- button of the field asks for it; while it downloads a bar at the foot of the screen fills with the
-- bytes read, and once it is on the device the grove it brings is set down on the meadow. A second press,
-- or a later start that finds the bundle on the device, sets it down at once.
local Sceno = KilnEngine.Sceno
local ResMgr = hbr.res.ResMgr
local Utils = hbr.Utils
local UiEvents = require('ui_events')

local Area = {}

local BUNDLE = 'sample_gift.j'
local ASSET = 'gift/area'
local PLACE = { x = -3.5, y = -0.5, z = -3.5 }
local LINGER = 1.2      -- seconds the full bar stays up

local download, bar, percent, text
local asked = false    -- pressed, and waiting for the check of the bundles on disk
local session          -- the running download
local size, read = 0, 0
local grove
local shownFor         -- seconds the panel has shown the finished download
local events = {}

-- The bundle's size in bytes, from the list of on-demand bundles (in KB there).
local function SizeOf(name)
    local all = Utils.GetAllDLCBundle()
    for i = 1, #all, 2 do
        if all[i] == name then return all[i + 1] * 1024 end
    end
    return 0
end

local function Show(value, line)
    bar.Value = math.min(value, 1)
    percent.text = bar.Percent .. '%'
    if line then text.text = line end
end

local function OnLoaded()
    if grove then return end
    grove = ResMgr.GetSceno(ASSET, false)
    grove:SetPos(PLACE.x, PLACE.y, PLACE.z)
    log('area shows', grove.name)
end

local function Place()
    ResMgr.LoadAssetWithCallback(ASSET, OnLoaded)
end

local function Ask()
    asked = false
    if Utils.CheckDLCBundle(BUNDLE) then
        log('area is on the device')
        Place()
        return
    end
    -- The player waits for this one: no pause between reads, as the background mode makes.
    Utils.SetDLCBackGround(false)
    session = Utils.ApplyDlCBundle(BUNDLE)
    if session < 0 then
        Place()
        return
    end
    size, read = SizeOf(BUNDLE), 0
    download:SetActive(true)
    shownFor = nil
    Show(0, 'Downloading the gift area 下载礼物区…')
    log('area download', session, 'of', size, 'bytes')
end

local function Press()
    if grove or session then return end
    asked = true
end

-- The checker's lists: reads fill the bar, the end of the session places the grove, an error says why.
local function Drain()
    local finished, errors, reads = Utils.GetDLCEvent(events)
    if not finished then return end
    local i = finished + 4 * errors + 1
    for _ = 1, reads do
        if events[i] == session then read = read + events[i + 1] end
        i = i + 2
    end
    if size > 0 then Show(read / size) end
    for j = finished + 1, finished + 4 * errors, 4 do
        if events[j] == session then
            log_warn('area download failed', events[j + 2], events[j + 3])
            Show(0, 'Download failed 下载失败: ' .. tostring(events[j + 2]))
            session, shownFor = nil, 0
        end
    end
    for j = 1, finished do
        if events[j] == session then
            Show(1, 'Gift area downloaded 礼物区已下载')
            log('area downloaded', read, 'bytes')
            session, shownFor = nil, 0
            Place()
        end
    end
end

function Area.Load()
    KilnEngine.Scenes.LoadScene('Area', KilnEngine.LoadSceneMode.Additive)
end

function Area.Update(dt)
    if not download then
        local root = Sceno.Find('Area')
        local button = Sceno.Find('Field UI/Menu/Button_area')
        if not root or not button then return end
        download = root:FindChild('Download')
        bar = download:FindChild('Panel/Progress'):GetComponent('KProgressBar')
        percent = download:FindChild('Panel/Percent'):GetComponent('Text')
        text = download:FindChild('Panel/Text'):GetComponent('Text')
        UiEvents.OnClick(button, Press)
    end
    -- The first check waits for the scan of the bundles that are already on disk.
    if asked and Utils.IsDLCReady() then Ask() end
    if session then Drain() end
    if shownFor then
        shownFor = shownFor + dt
        if shownFor >= LINGER then
            shownFor = nil
            download:SetActive(false)
        end
    end
end

return Area
