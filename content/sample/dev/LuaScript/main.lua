-- The sample game's scripts, run from the developer folder: they answer the host's seven entry points.
local frames = 0

function hbr_lua_init(context, fromHost)
    log('sample init', fromHost, GAME_ENV.APP_VERSION)
end

function hbr_lua_update(deltaTime)
    frames = frames + 1
    if frames % 30 == 0 then log('sample frame', frames) end
end

function hbr_lua_late_update() end

function hbr_lua_notify(code, ...)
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
