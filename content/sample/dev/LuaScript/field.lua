-- The field: a walled meadow where the hero walks by the on-screen stick, the keys (W, A, S, D, through
-- the keyboard stick of the input manager) or along the path to a tapped point, under the follow camera,
-- with a name label and a health bar over each character. The skill stick (or J) aims a bolt: a range
-- indicator lies along the hero's facing, which a drag of the stick turns, and the bolt flies on release;
-- a bolt that reaches the training dummy flashes it, thumps and takes off health. Walking into the
-- shrine, or C, plays a short cut-scene around it.
--
-- The scene Field brings the ground, walls, trees, shrine, characters, their bars and the navigation
-- surface; the bundle sample_field.j brings the map's waypoints and what is made while playing: the
-- range indicator, the bolt and its sparks, the cut-scene rig and its clip, the sound and the sprites.
local Sceno = KilnEngine.Sceno
local Input = KilnEngine.Input
local RectTransformUtility = KilnEngine.RectTransformUtility
local Vector2 = KilnEngine.Vector2
local Vector3 = KilnEngine.Vector3
local ResMgr = hbr.res.ResMgr
local EventCenter = hbr.EventCenter
local ObjMoveMgr = hbr.ObjMoveMgr

local Field = {}

local SPEED = 4.5          -- units a second
local BOLT_SPEED = 16      -- units a second
local BOLT_RANGE = 9       -- units
local HIT_RADIUS = 0.9     -- how near the dummy's axis a bolt hits, on the ground plane
local DAMAGE = 0.25        -- of a full bar
local SHRINE = { x = 8, y = -0.5, z = 8 }
local ASSETS = { 'field/aim', 'field/bolt', 'field/sparks', 'field/cut_rig', 'field/cutscene', 'field/hit',
                 'block_texture/field_assist' }
local GROUND_LAYER = 256   -- layer 8, as a mask

local SINGLE_CLICK, SLIDE, KEY_UP, OVER_UI, UI_TOUCH_UP = 0, 3, 103, 106, 107
local SKILL_AIM = 4          -- the skill stick's object message
local JOYSTICK_START, JOYSTICK_MOVE, JOYSTICK_END = 200, 201, 202
local KEY_W, KEY_A, KEY_S, KEY_D = 119, 97, 115, 100

local hero, controller, dummy, dummyFlash, voice, follow, camera, cameraTransform
local bars = {}                -- hero and dummy: { fill, trail, value }
local labels = {}              -- world-space name labels and whom they name, turned to the camera
local loaded = 0               -- assets of ASSETS in memory
local direction = { x = 0, z = 0 }
local finder                   -- the path finder
local path = {}                -- the points of the walk to a tapped point, x, y, z each
local pathCount, pathNext = 0, 0
local marker                   -- where the tap was
local aim, bolt, burst
local popup                    -- the damage number over the dummy: { object, label, time }
local sparks                   -- the hit's sparks: { object, time }
local skill, skillArea, skillStick, skillRect   -- the skill stick, its area and its rectangle
local aimByTouch = false
local cutRig, shrineSeen = nil, false
local events = {}
local fieldUI, widgetsHud      -- the field's canvas, and the game's corner bar that the widget screen hides
local covers = {}              -- the screens that cover the field now, by name

local function OnAssetLoaded(key)
    loaded = loaded + 1
    if loaded == #ASSETS then log('field assets ready') end
end

function Field.Load()
    -- The crate and the block of the game scene stand in the way too, for walking and for paths.
    for _, name in ipairs({ 'Crate', 'Block' }) do
        local object = Sceno.Find(name)
        if object then
            object:GetOrAddComponent('BoxCollider')
            object:SetLayer(21)
        end
    end
    KilnEngine.Scenes.LoadScene('Field', KilnEngine.LoadSceneMode.Additive)
    for _, key in ipairs(ASSETS) do ResMgr.LoadAssetWithCallback(key, OnAssetLoaded) end
end

-- A health bar of the Field UI over `target`, `height` units above its feet.
local function Bar(name, target, height)
    local object = Sceno.Find(name)
    local fill = object.transform:Find('Fill'):GetComponent('Image')
    local trail = object.transform:Find('Trail'):GetComponent('Image')
    for _, image in ipairs({ fill, trail }) do
        -- The scene makes them filled from the left; an image fills only with a sprite to fill.
        hbr.ui.SpriteAtlas.ChangeSprite(image.transform.sceno, 'field', 'white', 'field', false)
    end
    follow:SetFollowLink(object:GetComponent('RectTransform'), target.transform, height)
    follow:SetImageBuf(trail, fill)
    return { fill = fill, trail = trail, value = 1 }
end

local function SetHealth(bar, value)
    bar.value = math.max(0, math.min(1, value))
    follow:SetImageFill(bar.trail, bar.value, 0.6)
end

-- Once the scene is there: the camera follows the hero, the bars follow both, the dummy can flash.
local function Start()
    hero = Sceno.Find('Hero')
    if not hero then return false end
    controller = hero:GetComponent('CharacterController')
    voice = hero:GetComponent('AudioSource')
    dummy = Sceno.Find('Dummy')

    local cameraObject = Sceno.Find('Main Camera')
    camera = cameraObject:GetComponent('Camera')
    cameraTransform = cameraObject.transform
    follow = cameraObject:GetComponent('UIFollowMgr')
    local cam = hbr.CameraFollow.Instance
    cam:AttachUIFollow(follow)
    cam:InitWithPlayer(hero.transform, false)
    cam:ChangeFollowParams(10, 45, 26)
    cam.desiredRotAngle, cam.curRotAngle = 0, 0       -- from behind, looking north over the field
    cam.switchBokeh = false

    -- The on-screen stick, round.
    local stick = Sceno.Find('Stick')
    hbr.ui.SpriteAtlas.ChangeSprite(stick, 'field', 'disc', 'field', false)
    hbr.ui.SpriteAtlas.ChangeSprite(stick.transform:Find('Thumb').sceno, 'field', 'disc', 'field', false)
    -- The skill stick: drags on its area reach it, and it reports where it points.
    skillArea = Sceno.Find('Skill Area')
    skillStick = skillArea.transform:Find('Skill Stick').sceno
    skillRect = skillArea:GetComponent('RectTransform')
    skill = skillStick:GetComponent('SkillJoystick')
    skill:Init()
    skillArea:GetComponent('UiMsgHelp'):AttachTarget(skillStick)
    hbr.ui.SpriteAtlas.ChangeSprite(skillArea, 'field', 'disc', 'field', false)
    hbr.ui.SpriteAtlas.ChangeSprite(skillStick, 'field', 'disc', 'field', false)

    fieldUI = Sceno.Find('Field UI')
    widgetsHud = Sceno.Find('Widgets/Hud')

    bars.hero = Bar('Hero Bar', hero, 2.1)
    bars.dummy = Bar('Dummy Bar', dummy, 2.35)
    for _, owner in ipairs({ hero, dummy }) do
        labels[#labels + 1] = { label = owner.transform:Find('Name'), owner = owner.transform }
    end

    finder = hbr.Misc.P9PathFinder.Instance
    hbr.Misc.P9PathFinder.LoadAStarDataAndActive('field')

    -- The dummy's look: a white rim that fills the body for a moment when it is hit.
    local looks = dummy:GetOrAddComponent('R5MaterialEffectMgr')
    looks:BindRender()
    looks:Init(false, '', '')
    dummyFlash = dummy:GetOrAddComponent('R5HitEffect')
    dummyFlash:Init('_Falloff_range', -2, 0.05, 0.3, 0.3)
    dummyFlash:SetColor(true, '_RimColor', 1, 1, 1, 1)
    log('field ready at frame', KilnEngine.Time.frameCount)
    return true
end

-- Aiming: the range indicator lies in front of the hero.
local function BeginAim()
    aim = ResMgr.GetSceno('field/aim', false)
    aim:SetParent(hero)
    aim:SetLocalPos(0, 0, 0.3)
    aim.transform.localEulerAngles = Vector3(0, 0, 0)
    local indicator = aim:GetComponent('SkillDir3')
    indicator:Init()
    indicator:SetLength(BOLT_RANGE)
    log('field aims')
end

-- The bolt flies along the hero's facing.
local function Cast()
    if not aim then return end
    Destroy(aim)
    aim = nil
    if bolt then return end
    -- The mover glides it from before the hero to the end of its range.
    local x, y, z = hero:GetPos()
    local fx, _, fz = hero.transform:UnPackForward()
    local object = ResMgr.GetSceno('field/bolt', false)
    object:SetPos(x + fx * 0.6, y + 1.1, z + fz * 0.6)
    bolt = { object = object, move = ObjMoveMgr.AddObj(object), time = 0, flight = BOLT_RANGE / BOLT_SPEED }
    local reach = 0.6 + BOLT_RANGE
    ObjMoveMgr.SetMove(bolt.move, x + fx * reach, y + 1.1, z + fz * reach, bolt.flight)
    log('field casts')
end

-- A tap on the ground: the path finder gives the walk there, round walls, trees and the shrine.
local function WalkTo(x, y)
    local hit = KilnEngine.Physics.Raycast(camera:ScreenPointToRay2F(x, y), 200, GROUND_LAYER)
    if not hit then return end
    local tx, ty, tz = hit:GetPosition()
    local hx, _, hz = hero:GetPos()
    finder:FindPath('field', hx, hz, tx, tz)
    local status, count = finder:CheckDone(path)
    if status ~= 1 or not count or count < 2 then
        log('field has no path to', string.format('%.1f %.1f', tx, tz))
        return
    end
    pathCount, pathNext = count, 2
    if not marker then
        marker = ResMgr.GetSceno('field/bolt', false)
        marker:SetScale(0.5, 0.05, 0.5)
    end
    marker:SetActive(true)
    marker:SetPos(tx, ty + 0.03, tz)
    log('field path of', count, 'points to', string.format('%.1f %.1f', tx, tz))
end

local function FollowPath(dt)
    if pathNext < 1 or pathNext > pathCount then return end
    local hx, _, hz = hero:GetPos()
    local base = (pathNext - 1) * 3
    local dx, dz = path[base + 1] - hx, path[base + 3] - hz
    local length = math.sqrt(dx * dx + dz * dz)
    local step = SPEED * dt
    if length <= step then
        controller:Move(dx, 0, dz, false)
        pathNext = pathNext + 1
        if pathNext > pathCount then
            pathNext = 0
            marker:SetActive(false)
            local x, _, z = hero:GetPos()
            log('field path walked to', string.format('%.1f %.1f', x, z))
        end
    else
        controller:Move(dx / length * step, 0, dz / length * step, false)
    end
    if length > 1e-3 then hero:SetRotWithYaw(math.deg(math.atan(dx, dz))) end
end

-- The keys feed the keyboard stick; it and the on-screen stick answer through the joystick records of
-- the input queue, in world directions relative to the camera.
local function ReadSticks()
    local busy = cutRig ~= nil
    hbr.Global.ProcessAnalogJoystickInput(
        (not busy and Input.GetKey('w')) and KEY_W or 0, (not busy and Input.GetKey('a')) and KEY_A or 0,
        (not busy and Input.GetKey('s')) and KEY_S or 0, (not busy and Input.GetKey('d')) and KEY_D or 0)
    local inputs, sticks = EventCenter.GetInput(events)
    if not inputs then return end
    local i = 1
    for _ = 1, inputs do
        local kind, gesture = events[i], events[i + 1]
        if kind == SINGLE_CLICK and gesture and not gesture.isOverUI and not cutRig then
            WalkTo(gesture:GetPosition())
        elseif kind == OVER_UI and gesture and not cutRig and not aim then
            local x, y = gesture:GetPosition()
            if RectTransformUtility.RectangleContainsScreenPoint(skillRect, Vector2(x, y), nil) then
                skill:AttachSceno(skillArea, skillStick)
                aimByTouch = true
                BeginAim()
            end
        elseif kind == UI_TOUCH_UP and aimByTouch then
            skill:Reset()
            skill:Release()
            aimByTouch = false
            Cast()
        end
        i = i + ((kind == SLIDE or kind == KEY_UP) and 3 or 2)   -- slides and key-ups carry data
    end
    for _ = 1, sticks do
        local kind = events[i]
        if kind == JOYSTICK_MOVE then
            direction.x, direction.z = events[i + 1] / 5, events[i + 3] / 5
            i = i + 4
        else
            if kind == JOYSTICK_START then
                pathNext = 0                                   -- a stick or a key takes over
                log('field walk starts')
            end
            if kind == JOYSTICK_END then
                direction.x, direction.z = 0, 0
                local x, _, z = hero:GetPos()
                log('field walk ends at', string.format('%.1f %.1f', x, z))
            end
            i = i + 1
        end
    end
end

local function Walk(dt)
    if direction.x == 0 and direction.z == 0 then return end
    controller:Move(direction.x * SPEED * dt, 0, direction.z * SPEED * dt, false)
    hero:SetRotWithYaw(math.deg(math.atan(direction.x, direction.z)))
end

-- The damage rises beside the dummy's head and fades in under a second.
local function ShowDamage(amount)
    if not popup then
        local object = Sceno.Create('Damage')
        object:SetParent(dummy)
        object:SetScale(0.01, 0.01, 0.01)
        local label = object:GetOrAddComponent('QNLabel')
        label.trueTypeFont = dummy.transform:Find('Name'):GetComponent('QNLabel').trueTypeFont
        label:SetDimesion(240, 80)
        label.fontSize = 44
        label.effectStyle = 3                          -- an outline all round
        label.effectColor = KilnEngine.Color(0.25, 0, 0, 1)
        popup = { object = object, label = label }
        labels[#labels + 1] = { label = object.transform, owner = dummy.transform }
    end
    popup.label.text = string.format('[ff5040]-%d[-]', amount)
    popup.object:SetActive(true)
    popup.time = 0
end

local function RaiseDamage(dt)
    if sparks then
        sparks.time = sparks.time + dt
        if sparks.time > 1 then
            Destroy(sparks.object)
            sparks = nil
        end
    end
    if not popup or not popup.time then return end
    popup.time = popup.time + dt
    local phase = popup.time / 0.8
    if phase >= 1 then
        popup.time = nil
        popup.object:SetActive(false)
        return
    end
    popup.object:SetLocalPos(0.9, 1.8 + phase * 0.6, 0)     -- beside the head, under the bar
    popup.label.finalAlpha = 1 - phase * phase
    popup.label:MarkAsChanged()
end

-- Sparks fly where the bolt struck, and go when they have fallen.
local function ShowSparks(x, y, z)
    if sparks then Destroy(sparks.object) end
    sparks = { object = ResMgr.GetSceno('field/sparks', false), time = 0 }
    sparks.object:SetPos(x, y, z)
end

local function Hit(x, y, z)
    dummyFlash:ShowHit()
    ShowSparks(x, y, z)
    ShowDamage(DAMAGE * 100)
    voice:PlayOneShot('field/hit', 1)
    SetHealth(bars.dummy, bars.dummy.value - DAMAGE)
    log('field hit at frame', KilnEngine.Time.frameCount, string.format('%.2f', bars.dummy.value))
    if bars.dummy.value <= 0 then SetHealth(bars.dummy, 1) end   -- a training dummy mends at once
end

-- While the skill stick is dragged it reports the direction it points on the ground; the hero turns to it.
local function ReadSkillStick()
    local count = EventCenter.GetUMsg(events)
    if not count then return end
    local i, id = 1, skillStick:GetInstanceID()
    while i + 2 <= count do
        local from, message, size = events[i], events[i + 1], events[i + 2]
        if from == id and message == SKILL_AIM and aim then
            local dx, dz = events[i + 5] / 100, events[i + 6] / 100
            if dx ~= 0 or dz ~= 0 then hero:SetRotWithYaw(math.deg(math.atan(dx, dz))) end
        end
        i = i + 3 + size
    end
end

-- J held aims, released casts; a flying bolt hits the dummy or runs out, and bursts.
local function Skill(dt)
    if Input.GetKeyDown('j') and not aim and not cutRig then BeginAim() end
    if Input.GetKeyUp('j') and not aimByTouch then Cast() end
    if bolt then
        bolt.time = bolt.time + dt
        local bx, by, bz = bolt.object:GetPos()
        local dx, _, dz = dummy:GetPos()
        local hit = (bx - dx) ^ 2 + (bz - dz) ^ 2 < HIT_RADIUS ^ 2
        if hit then Hit(bx, by, bz) end
        if hit or bolt.time >= bolt.flight then
            ObjMoveMgr.DelObj(bolt.move)
            burst = { object = bolt.object, time = 0 }
            bolt = nil
        end
    end
    if burst then
        -- The bolt swells and is gone in a sixth of a second.
        burst.time = burst.time + dt
        local size = 0.4 + burst.time * 6
        burst.object:SetScale(size, size, size)
        if burst.time >= 0.16 then
            Destroy(burst.object)
            burst = nil
        end
    end
end

local function CutScene()
    local x, _, z = hero:GetPos()
    local near = (x - SHRINE.x) ^ 2 + (z - SHRINE.z) ^ 2 < 3.5 ^ 2
    if cutRig or not (Input.GetKeyDown('c') or (near and not shrineSeen)) then return end
    shrineSeen = shrineSeen or near
    direction.x, direction.z, pathNext = 0, 0, 0
    cutRig = ResMgr.GetSceno('field/cut_rig', false)
    local orb = Sceno.Find('Shrine').transform:Find('Orb').sceno
    hbr.CameraFollow.Instance:PlayAnimWithPos(SHRINE.x, SHRINE.y, SHRINE.z, 0, cutRig, 'field/cutscene', orb,
                                              0, 0.6, false)
    log('field cut-scene starts at frame', KilnEngine.Time.frameCount)
end

local function CutSceneEnded()
    local count = EventCenter.GetAnimEnd(events)
    if not count or not cutRig then return end
    for i = 1, count do
        if events[i] == cutRig:GetInstanceID() then
            Destroy(cutRig)
            cutRig = nil
            log('field cut-scene ends at frame', KilnEngine.Time.frameCount)
        end
    end
end

-- While another screen covers the game (the widget screen hides the corner bar, the others say so), the
-- field's own controls hide too and its input waits.
local function Covered()
    local covered = next(covers) ~= nil
    covered = covered or (widgetsHud ~= nil and IsAlive(widgetsHud) and not widgetsHud.activeSelf)
    if fieldUI.activeSelf == covered then fieldUI:SetActive(not covered) end
    return covered
end

-- A screen of the game that covers the field (`covering`) or has gone.
function Field.Cover(name, covering)
    covers[name] = covering or nil
end

function Field.Update(dt)
    if not hero then
        if loaded < #ASSETS or not Start() then return end
    end
    if Covered() then
        EventCenter.GetInput(events)
        direction.x, direction.z = 0, 0
        return
    end
    ReadSticks()
    ReadSkillStick()
    ObjMoveMgr.Update(dt)
    Walk(dt)
    FollowPath(dt)
    Skill(dt)
    CutScene()
    CutSceneEnded()
    RaiseDamage(dt)
end

-- After the camera has moved: the name labels face it.
function Field.LateUpdate()
    if not hero then return end
    -- Euler angles apply z, x, then y, and a character only turns about y: the label's own angles are the
    -- camera's less its owner's turn.
    local x, y, z = cameraTransform:GetEulerAngles()
    for _, named in ipairs(labels) do named.label:SetEulerAngles(x, y - named.owner:GetYaw(), z) end
end

return Field
