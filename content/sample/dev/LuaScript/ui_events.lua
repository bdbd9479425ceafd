-- The widget queues, drained once a frame for the whole game: a screen registers a handler under each
-- listener id that a widget issued it, and the drain calls that handler with the record's values.
-- Records come in the order of their queues: plain ones, list indices, switches, numbers, texts and
-- positions.
local EventCenter = hbr.EventCenter

local UiEvents = {}

local handlers = {}
local slots = {}   -- reused every frame; the drain returns how far this frame's records reach

-- Calls `handler(...)` for every record that carries `id`.
function UiEvents.On(id, handler)
    if id and id > 0 then handlers[id] = handler end
end

-- Calls `handler()` at every click of the shrinkable button on `object`.
function UiEvents.OnClick(object, handler)
    UiEvents.On(object:GetComponent('KShrinkableButton'):AddClickListener(), handler)
end

function UiEvents.Off(id)
    if id then handlers[id] = nil end
end

local function Dispatch(first, last, width)
    for i = first, last, width do
        local handler = handlers[slots[i]]
        if handler then
            if width == 1 then handler()
            elseif width == 2 then handler(slots[i + 1])
            else handler(slots[i + 1], slots[i + 2]) end
        end
    end
end

function UiEvents.Drain()
    local list, bools, floats, texts, positions, count = EventCenter.GetNewUIEvent(slots)
    if not list then return end
    Dispatch(1, list - 1, 1)
    Dispatch(list, bools - 1, 2)
    Dispatch(bools, floats - 1, 2)
    Dispatch(floats, texts - 1, 2)
    Dispatch(texts, positions - 1, 2)
    Dispatch(positions, count, 3)
end

return UiEvents
