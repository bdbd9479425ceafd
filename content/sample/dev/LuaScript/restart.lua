-- The restart: the Restart button of the field empties the resource manager and every scene and
-- brings the game scene up again, as a game does after a change of account or of language. The
-- loading screen shows meanwhile; the scripts start afresh with the new game scene.
local Sceno = KilnEngine.Sceno
local UiEvents = require('ui_events')

local Restart = {}

local wired = false

local function Press()
    log('restart asked at frame', KilnEngine.Time.frameCount)
    -- The field's input manager keeps itself across scene loads; the new field brings its own.
    local input = Sceno.Find('Field Input')
    if input then Destroy(input) end
    hbr.res.ResMgr.RestartGame(false)
end

function Restart.Update()
    if wired then return end
    local button = Sceno.Find('Field UI/Menu/Button_restart')
    if not button then return end
    UiEvents.OnClick(button, Press)
    wired = true
end

return Restart
