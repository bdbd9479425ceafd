-- The guest login through the publisher's SDK: asked for once the game scene runs; the SDK answers on
-- the notify entry with the account's id and a token, which stays with the game (the token is never
-- logged).
local GameStat = hbr.GameStat

local Login = {}

local MARVOLT_EVENT = 108        -- the notify code of the SDK's events

local account

function Login.Start()
    GameStat.OpenVendorLogin()
end

-- True when the notify was the SDK's login answer: the SDK's code, the event, then its values.
function Login.Notify(code, event, id, token)
    if code ~= MARVOLT_EVENT or event ~= 'getLoginData' then return false end
    account = { id = id, token = token }
    log('sample logged in as', id)
    GameStat.FirstViewLogined()
    return true
end

function Login.Account()
    return account
end

return Login
