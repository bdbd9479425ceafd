-- The screen of every widget. The scene WidgetShowcase brings a button for the game's corner ("Hud"), the
-- screen itself ("Screen", a canvas) and what it shows of the world ("World": a camera of its own, the
-- world-space labels with their markup and a particle effect). The screen is wired up the first time it
-- opens; from then on each widget reports through the queues, and the status line names the last event.
local Sceno = KilnEngine.Sceno
local UiEvents = require('ui_events')

local WidgetShowcase = {}

local hud, screen, world
local built = false
local status
local progress, progressText
local sparks, sparking
local frames = 0

local BAG = { 'Sword\n剑', 'Shield\n盾', 'Potion\n药水', 'Bow\n弓', 'Gem\n宝石', 'Scroll\n卷轴', 'Ring\n戒指', 'Key\n钥匙' }
local QUEST_COUNT = 20
local QUESTS_A_PAGE = 6   -- the pageable list's grid: three a row, two rows a page
local LOG = { 'Arrived at the harbour 到达港口', 'Met the smith 遇见铁匠', 'Bought a map 买了地图',
              'Crossed the bridge 走过桥', 'Found a chest 找到宝箱', 'Fought a wolf 打败狼',
              'Rested at the inn 在客栈休息', 'Climbed the tower 登上塔顶', 'Read the runes 读懂符文',
              'Lit the beacon 点燃烽火', 'Sailed north 向北航行', 'Reached the end 到达终点' }

function WidgetShowcase.Load()
    KilnEngine.Scenes.LoadScene('WidgetShowcase', KilnEngine.LoadSceneMode.Additive)
end

local function TextOf(object, path)
    local found = path and object:FindChild(path) or object
    return found:GetComponent('Text')
end

-- Shows the event in the status line, and logs it unless it is one of a stream (a view's movements).
local function Report(what, quiet)
    status.text = 'Last event 最近事件: ' .. what
    if not quiet then log('widgets', what) end
end

-- A widget of `kind` at `path` below the screen.
local function Widget(path, kind)
    return screen:FindChild(path):GetComponent(kind)
end

local function Buttons()
    local press = Widget('Controls/Button_press', 'KButton')
    UiEvents.On(press:AddClickBeginListener(), function() Report('Press 按下: down 按住') end)
    UiEvents.On(press:AddClickListener(), function() Report('Press 按下: click 点击') end)
    UiEvents.On(press:AddClickEndWithPosListener(), function(x, y)
        Report(string.format('Press 按下: released 松开, pressed at 按于 (%d, %d)', x, y))
    end)
    local shrink = Widget('Controls/Button_shrink', 'KShrinkableButton')
    UiEvents.On(shrink:AddClickListener(), function() Report('Shrink 缩放: click 点击') end)
    local hitArea = Widget('Controls/Button_hitArea', 'KButton')
    UiEvents.On(hitArea:AddClickListener(), function() Report('Hit area 热区: click 点击') end)
end

local function Toggles()
    local sound = Widget('Controls/Toggle_sound', 'KToggle')
    UiEvents.On(sound:AddChangeListener(), function(on)
        Report('Sound 声音: ' .. (on and 'on 开' or 'off 关'))
    end)
    local names = { [0] = 'Easy 简单', 'Normal 普通', 'Hard 困难' }
    local group = Widget('Controls/Group_level', 'KToggleGroup')
    UiEvents.On(group:AddChangeListener(), function(index)
        Report('Difficulty 难度: ' .. (names[index] or index))
    end)
end

local function SliderAndField()
    local slider = Widget('Controls/Slider_volume', 'KSlider')
    local value = TextOf(screen, 'Controls/Label_volume/Value')
    UiEvents.On(slider:AddChangeListener(), function(v)
        value.text = string.format('%d%%', math.floor(v * 100 + 0.5))
        Report(string.format('Volume 音量: %.2f', v))
    end)
    UiEvents.On(slider:AddPointerDownListener(), function() Report('Volume 音量: held 按住') end)
    UiEvents.On(slider:AddPointerUpListener(), function()
        Report(string.format('Volume 音量: let go at 松开于 %s', value.text))
    end)

    local field = Widget('Controls/Input_name', 'KInputField')
    UiEvents.On(field:AddValueChangeListener(), function(text) Report('Name 名字: ' .. text) end)
    UiEvents.On(field:AddEndEditListener(), function(text) Report('Name 名字 done 完成: ' .. text) end)

    progress = Widget('Controls/Progress_download', 'KProgressBar')
    progressText = TextOf(screen, 'Controls/Label_download/Value')

    sparks = world:FindChild('Particle_burst'):GetComponent('KParticle')
    local burst = Widget('World_window/Button_burst', 'KButton')
    UiEvents.On(burst:AddClickListener(), function()
        sparks:Play(false, true)
        sparking = true
        Report('Sparks 粒子: play 播放')
    end)
end

-- A refresh action that shows `names(data)` on the item's label.
local function Labelled(names)
    return function(item, data)
        TextOf(item.sceno, 'Text').text = names(data)
    end
end

-- Gives every item of the list the refresh action and shows its data with it now.
local function Refreshing(list, refresh)
    for i = 0, list:GetItemCount() - 1 do
        local item = list:GetItemAt(i)
        item.refreshUI = refresh
        refresh(item, item.Data)
    end
end

local function Bag()
    local list = Widget('Lists/List_bag', 'KList')
    list:SetDirection(1, 4)
    list:CreateItems(#BAG, 0)
    Refreshing(list, Labelled(function(i) return BAG[i + 1] end))
    local selected
    UiEvents.On(list:AddItemClickListener(), function(index)
        Report('Bag 背包: tapped 点按 ' .. BAG[index + 1]:gsub('\n', ' '))
    end)
    UiEvents.On(list:AddSelectedChangeListener(), function(index)
        if selected then selected.sceno:FindChild('Image_select'):SetActive(false) end
        selected = list:GetItemAt(index)
        selected.sceno:FindChild('Image_select'):SetActive(true)
    end)
end

local function Quests()
    local pager = Widget('Lists/ScrollPage_quests', 'KScrollPage')
    local list = Widget('Lists/ScrollPage_quests/Image_mask/List_content', 'KList')
    local refresh = Labelled(function(i) return string.format('Quest %d\n任务 %d', i + 1, i + 1) end)
    -- The list makes more items as its window of pages grows: each gets the action once it exists.
    list:SetDirection(1, 3, 2)
    list:CreateItems(QUEST_COUNT, 0)
    Refreshing(list, refresh)
    pager.TotalPage = math.ceil(QUEST_COUNT / QUESTS_A_PAGE)
    UiEvents.On(pager:AddPageChangeListener(), function(page)
        Refreshing(list, refresh)
        Report(string.format('Pages 分页: page 第 %d / %d 页', page + 1, pager.TotalPage))
    end)
end

local function Log()
    local view = Widget('Lists/ScrollView_log', 'KScrollView')
    local list = Widget('Lists/ScrollView_log/Image_mask/List_content', 'KList')
    list:SetDirection(1, 1)
    list:CreateItems(#LOG, 0)
    Refreshing(list, Labelled(function(i) return string.format('%d. %s', i + 1, LOG[i + 1]) end))
    -- Every movement is an event; the last edge reached stays in the line while the view moves on.
    local moves, edge = 0, ''
    local function Moved()
        Report(string.format('Scroll view 滚动视图: %smoved 移动 ×%d', edge, moves), true)
    end
    UiEvents.On(view:AddPositionChangeListener(), function()
        moves = moves + 1
        Moved()
    end)
    UiEvents.On(view:AddScrollToEndListener(), function()
        edge = 'the end 到底了, '
        Report('Scroll view 滚动视图: the end 到底了')
    end)
    UiEvents.On(view:AddScrollToTopListener(), function()
        edge = 'the top 到顶了, '
        Report('Scroll view 滚动视图: the top 到顶了')
    end)
end

local function Build()
    built = true
    status = TextOf(screen, 'Status/Text')
    Buttons()
    Toggles()
    SliderAndField()
    Bag()
    Quests()
    Log()
    screen:FindChild('Texts/Text_underline'):GetComponent('Underline'):SetHexColor('#ffd040')
end

local function Open()
    hud:SetActive(false)
    world:SetActive(true)
    screen:SetActive(true)
    if not built then Build() end
    Report('opened 打开')
end

local function Close()
    -- The effect's routine ends with its world; it starts afresh at the next play.
    sparks:Stop()
    sparking = false
    screen:SetActive(false)
    world:SetActive(false)
    hud:SetActive(true)
end

local function Start()
    local root = Sceno.Find('Widgets')
    if not root then return false end
    hud = root:FindChild('Hud')
    screen = root:FindChild('Screen')
    world = root:FindChild('World')
    local open = hud:FindChild('Button_open'):GetComponent('KShrinkableButton')
    UiEvents.On(open:AddClickListener(), Open)
    local close = screen:FindChild('Button_close'):GetComponent('KShrinkableButton')
    UiEvents.On(close:AddClickListener(), Close)
    return true
end

function WidgetShowcase.Update()
    if not hud and not Start() then return end
    if not built or not screen.activeSelf then return end
    -- The download bar fills over four seconds, waits a second full, and starts again.
    frames = frames + 1
    local phase = (frames % 150) / 120
    progress.Value = math.min(phase, 1)
    progressText.text = progress.Percent .. '%'
    -- A play that does not loop switches the effect's object off once it has run its lifetime.
    if sparking and not sparks.sceno.activeSelf then
        sparking = false
        Report('Sparks 粒子: done 结束')
    end
end

return WidgetShowcase
