-- The photo: the Photo button of the field takes the follow camera's view of the field, without the
-- controls, and shows it framed on a screen of its own, with a caption. The framed screen is what is
-- kept: its own camera draws it into the follow camera's UI capture, which is saved as a JPEG in the
-- data folder, as a player's gallery would get it.
local Sceno = KilnEngine.Sceno
local ResMgr = hbr.res.ResMgr
local UiEvents = require('ui_events')
local Field = require('field')

local Photo = {}

local root, screen, eye, picture, caption, close
local taken = 0
local saving       -- the name to save the framed photo as, once the screen has been laid out

local function Take()
    if saving or screen.activeSelf then return end
    local follow = hbr.CameraFollow.Instance
    follow:CaptureFrame()
    -- The next number that no earlier photo has: the data folder outlives the run.
    repeat
        taken = taken + 1
        saving = string.format('photo_%03d.jpg', taken)
    until not hbr.Utils.is_file_exist(follow:GetPath(saving))
    eye:SetActive(true)
    screen:SetActive(true)
    follow:ApplyCapturedFrameToUi(picture)
    caption.text = string.format('Aster on the meadow 星在草地上  ·  %s', saving)
    Field.Cover('photo', true)
    log('photo taken at frame', KilnEngine.Time.frameCount)
end

-- A frame after the screen opened its layout is done: the framed photo goes to the data folder.
local function Save()
    local follow = hbr.CameraFollow.Instance
    -- The UI capture draws what the resource manager's UI camera sees: here, the framed screen alone.
    ResMgr.UICam = eye:GetComponent('Camera')
    follow:CaptureFrameUI()
    if follow:SaveCapturedFrame(saving) then log('photo saved as', follow:GetPath(saving)) end
    saving = nil
    close:SetActive(true)                -- kept out of the photo
end

local function Close()
    screen:SetActive(false)
    close:SetActive(false)
    eye:SetActive(false)
    Field.Cover('photo', false)
    log('photo closes')
end

function Photo.Load()
    KilnEngine.Scenes.LoadScene('Photo', KilnEngine.LoadSceneMode.Additive)
end

function Photo.Update()
    if saving then
        Save()
        return
    end
    if root then return end
    root = Sceno.Find('Photo')
    local button = Sceno.Find('Field UI/Menu/Button_photo')
    if not root or not button then
        root = nil
        return
    end
    eye = root:FindChild('Camera')
    screen = root:FindChild('Screen')
    picture = screen:FindChild('Frame/Picture')
    caption = screen:FindChild('Caption'):GetComponent('Text')
    UiEvents.OnClick(button, Take)
    close = screen:FindChild('Button_close')
    UiEvents.OnClick(close, Close)
end

return Photo
