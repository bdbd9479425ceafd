-- Arrives with the first update: what the update brings, for the scripts to show.
return { title = 'The badge is blue now' }
