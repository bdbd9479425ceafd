-- World-space labels with their markup, in Latin and Chinese, and the text effects of the UI. The scene
-- TextShowcase brings a label over the crate, whose font the other labels share, and a canvas whose
-- texts carry a gradient and an underline.
local Sceno = KilnEngine.Sceno

local TextShowcase = {}

local crate          -- the label over the crate, from the scene
local speech         -- what the block says
local hit            -- a number that floats up from the crate and fades
local frames = 0

function TextShowcase.Load()
    KilnEngine.Scenes.LoadScene('TextShowcase', KilnEngine.LoadSceneMode.Additive)
end

-- A label of `font` whose top centre is at (x, y, z), at a hundredth of a unit a pixel.
local function NewLabel(name, font, x, y, z)
    local object = Sceno.Create(name)
    object:SetPos(x, y, z)
    object:SetScale(0.01, 0.01, 0.01)
    local label = object:GetOrAddComponent('QNLabel')
    label.trueTypeFont = font
    label:SetDimesion(420, 120)
    return label, object
end

-- Once the scene is there: names, a speech with styles and colours, and the floating number.
local function Start()
    local found = Sceno.Find('Crate Name')
    if not found then return false end
    crate = found:GetComponent('QNLabel')
    crate.text = '[ffe080]Crate[-] 木箱'
    crate.applyGradient = true
    crate.gradientBottom = KilnEngine.Color(0.85, 0.55, 0.2, 1)
    crate.effectStyle = 1                          -- a shadow
    crate.effectColor = KilnEngine.Color(0, 0, 0, 0.8)
    crate.effectDistance = KilnEngine.Vector2(2, 2)

    speech = NewLabel('Block Speech', crate.trueTypeFont, 1.1, 1.75, 0.6)
    speech.fontSize = 26
    speech.text = '[b]Block:[/b] [80ff80]你好[-], [u]traveller[/u]!\n[i]Mind the [ff6060]gap[-][/i] ×[sup]2[/sup]'
    speech.effectStyle = 2                         -- an outline
    speech.effectColor = KilnEngine.Color(0.1, 0.1, 0.2, 1)

    hit = NewLabel('Hit', crate.trueTypeFont, -0.9, 1.3, 0)
    hit.fontSize = 36
    hit.text = '[ff5040]-128[-]'
    hit.effectStyle = 3                            -- an outline all round
    hit.effectColor = KilnEngine.Color(0.2, 0, 0, 1)

    -- The underline under the quest takes the quest colour.
    local quest = Sceno.Find('Quest')
    quest:GetComponent('Underline'):SetHexColor('#ffd040')

    -- A text as the scripts lay it out: kinds and values, two a token.
    local tokens = {}
    local count = QNText.Tokenizer.Tokenize('$title Hello [player]，欢迎<b>!</b>', tokens)
    log('sample tokens', count, table.concat(tokens, ' ', 1, count))
    return true
end

function TextShowcase.Update()
    if not crate and not Start() then return end
    frames = frames + 1
    -- The number rises and fades over a second, then starts again.
    local phase = (frames % 60) / 60
    -- It starts clear of the crate's name below it.
    hit.cachedTransform:SetPos(-0.9, 1.5 + phase * 0.5, 0)
    hit.finalAlpha = 1 - phase * 0.6
    hit:MarkAsChanged()
end

return TextShowcase
