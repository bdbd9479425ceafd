-- The sample game's scripts, packed into the app's script package (or run as they are from a developer
-- folder with --dev): they answer the host's seven entry points and use the script interface as a game
-- does: scene objects, the event queues, HTTP requests and the modules of the field and its screens.
local Sceno = KilnEngine.Sceno
local EventCenter = hbr.EventCenter
local HttpSrv = hbr.Service.HttpSrv
local TextShowcase = require('text_showcase')
local WidgetShowcase = require('widget_showcase')
local UiEvents = require('ui_events')
local Field = require('field')
local Login = require('login')
local Bag = require('bag')
local Photo = require('photo')
local Area = require('area')
local Restart = require('restart')

local frames = 0
local walker
local settingsRequest
local events = {}

function hbr_lua_init(context, fromHost)
    log('sample init', fromHost, GAME_ENV.APP_VERSION)
    -- The boot's loading screen stays up until the game has something to show.
    local loading = hbr.res.ResMgr.GetProgressUI()
    if loading then loading:SetEnable(false) end
    walker = Sceno.Create('Walker')
    walker:SetPos(0, 0, 0)
    -- The package's own settings, read through the same service that talks to the game's servers.
    settingsRequest = HttpSrv.Get(KilnEngine.Application.streamingAssetsPath .. '/settings.json')
    TextShowcase.Load()
    WidgetShowcase.Load()
    Field.Load()
    Bag.Load()
    Photo.Load()
    Area.Load()
    Login.Start()
end

local function DrainHttp()
    local count = HttpSrv.GetEvents(events)
    if not count then return end
    for i = 1, count, 3 do
        local session, kind, payload = events[i], events[i + 1], events[i + 2]
        if session == settingsRequest and kind == 0 then
            log('sample read the settings', #payload, 'bytes')
        elseif kind == 1 then
            log_warn('sample request failed', session, payload)
        end
    end
end

function hbr_lua_update(deltaTime)
    frames = frames + 1
    -- The walker goes round a circle; a marker is made and removed again now and then.
    local angle = frames * 0.05
    walker:SetPos(math.cos(angle) * 3, 0, math.sin(angle) * 3)
    if frames % 45 == 0 then
        local marker = Sceno.Create('Marker')
        marker:SetParent(walker)
        local found = Sceno.Find('Marker')
        log('sample marker found', found == marker, IsAlive(marker))
        Destroy(marker)
    end
    EventCenter.GetEventFlag()
    DrainHttp()
    UiEvents.Drain()
    TextShowcase.Update()
    WidgetShowcase.Update()
    Field.Update(deltaTime)
    Bag.Update()
    Photo.Update()
    Area.Update(deltaTime)
    Restart.Update()
    if frames % 30 == 0 then
        local x, y, z = walker:GetPos()
        log('sample frame', frames, string.format('%.2f %.2f', x, z))
    end
end

function hbr_lua_late_update()
    Field.LateUpdate()
end

function hbr_lua_notify(code, ...)
    if Login.Notify(code, ...) then return end
    log('sample notify', code, ...)
end

function hbr_lua_destroy()
    log('sample destroy after', frames, 'frames')
end

function hbr_lua_on_error(text)
    log('sample script error', text)
end

function hbr_lua_on_hostside_error(text)
    log('sample host error', text)
end
