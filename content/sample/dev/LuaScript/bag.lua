-- The bag: the hero's items in a grid of four by two a page, over as many pages as the items fill, with
-- a dot for each page. A drag turns the page; a tap picks an item and names it below the grid. The Bag
-- button of the field opens it; while it is open the field's controls hide and its input waits.
--
-- The scene Bag lays the grid out so that a page (four items and their gaps) is exactly as wide as the
-- window onto it: the list lays pages side by side and the window turns by its own width.
local Sceno = KilnEngine.Sceno
local Color = KilnEngine.Color
local UiEvents = require('ui_events')
local Field = require('field')

local Bag = {}

local ITEMS = {
    { name = 'Sword 剑', count = 1, colour = { 0.8, 0.82, 0.9 }, about = 'A plain blade 一把朴素的剑' },
    { name = 'Shield 盾', count = 1, colour = { 0.55, 0.4, 0.25 }, about = 'Oak, iron-bound 铁箍橡木盾' },
    { name = 'Potion 药水', count = 5, colour = { 0.9, 0.25, 0.3 }, about = 'Mends a quarter 恢复四分之一' },
    { name = 'Ether 以太', count = 2, colour = { 0.3, 0.5, 0.95 }, about = 'Restores focus 恢复专注' },
    { name = 'Bow 弓', count = 1, colour = { 0.7, 0.5, 0.3 }, about = 'Yew, well strung 紫杉长弓' },
    { name = 'Arrow 箭', count = 40, colour = { 0.85, 0.85, 0.7 }, about = 'Goose-feathered 鹅羽箭' },
    { name = 'Gem 宝石', count = 3, colour = { 0.35, 0.9, 0.75 }, about = 'Glows at night 夜里发光' },
    { name = 'Scroll 卷轴', count = 2, colour = { 0.95, 0.9, 0.65 }, about = 'Runes of the shrine 神殿符文' },
    { name = 'Ring 戒指', count = 1, colour = { 1, 0.8, 0.3 }, about = 'Warm to the touch 摸起来温暖' },
    { name = 'Key 钥匙', count = 1, colour = { 0.75, 0.7, 0.5 }, about = 'Opens the tower 打开塔门' },
    { name = 'Bread 面包', count = 6, colour = { 0.85, 0.65, 0.4 }, about = 'Baked this morning 今早烤的' },
    { name = 'Map 地图', count = 1, colour = { 0.6, 0.75, 0.5 }, about = 'Of the meadow 草地地图' },
}
local A_PAGE = 8   -- four a row, two rows a page

local screen, list, detail
local selected

-- An item's tile: its icon in its colour, its name and how many.
local function Refresh(item, index)
    local entry = ITEMS[index + 1]
    local object = item.sceno
    object:FindChild('Text'):GetComponent('Text').text = entry.name:gsub(' ', '\n', 1)
    object:FindChild('Count'):GetComponent('Text').text = entry.count > 1 and ('×' .. entry.count) or ''
    local icon = object:FindChild('Image_icon')
    hbr.ui.SpriteAtlas.ChangeSprite(icon, 'field', 'disc', 'field', false)
    icon:GetComponent('Image').color = Color(entry.colour[1], entry.colour[2], entry.colour[3], 1)
end

-- The pageable list makes items as its window of pages moves: each gets the refresh action.
local function RefreshAll()
    for i = 0, list:GetItemCount() - 1 do
        local item = list:GetItemAt(i)
        item.refreshUI = Refresh
        Refresh(item, item.Data)
    end
end

local function Select(index)
    if selected and IsAlive(selected.sceno) then selected.sceno:FindChild('Image_select'):SetActive(false) end
    selected = list:GetItemAt(index)
    if selected then selected.sceno:FindChild('Image_select'):SetActive(true) end
end

local function Build()
    local pager = screen:FindChild('Panel/ScrollPage_items'):GetComponent('KScrollPage')
    list = screen:FindChild('Panel/ScrollPage_items/Image_mask/List_content'):GetComponent('KList')
    detail = screen:FindChild('Panel/Detail'):GetComponent('Text')
    list:SetDirection(1, 4, 2)
    list:CreateItems(#ITEMS, 0)
    RefreshAll()
    pager.TotalPage = math.ceil(#ITEMS / A_PAGE)
    UiEvents.On(pager:AddPageChangeListener(), function(page)
        RefreshAll()
        log('bag page', page + 1, 'of', pager.TotalPage)
    end)
    UiEvents.On(list:AddItemClickListener(), function(index)
        local entry = ITEMS[index + 1]
        if not entry then return end
        detail.text = string.format('%s  ×%d\n%s', entry.name, entry.count, entry.about)
        log('bag item', entry.name)
    end)
    UiEvents.On(list:AddSelectedChangeListener(), Select)
end

local function Open()
    -- The lists take their item templates when they first wake, with the screen.
    screen:SetActive(true)
    if not list then Build() end
    Field.Cover('bag', true)
    log('bag opens with', #ITEMS, 'items')
end

local function Close()
    screen:SetActive(false)
    Field.Cover('bag', false)
    log('bag closes')
end

function Bag.Load()
    KilnEngine.Scenes.LoadScene('Bag', KilnEngine.LoadSceneMode.Additive)
end

-- Once the field's buttons and the bag's screen are there.
function Bag.Update()
    if screen then return end
    local root = Sceno.Find('Bag')
    screen = root and root:FindChild('Screen')
    local button = Sceno.Find('Field UI/Menu/Button_bag')
    if not screen or not button then
        screen = nil
        return
    end
    UiEvents.OnClick(button, Open)
    UiEvents.OnClick(screen:FindChild('Panel/Button_close'), Close)
end

return Bag
