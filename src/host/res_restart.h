#pragma once
// The parts of ResMgr that reach above the resource floor: the restart of the game scene, the clearing
// of everything it loaded, and the common font for the host's own panels.

namespace hbr::res::ResMgr {

/// Destroys the preloaded templates and the immortal objects, and forgets them.
void ClearAll();
/// Empties the job queues, the books, the loader, the audio manager's and the sprite atlases' tables, and
/// marks ResMgr for a new Init.
void ReallyClearAll();
/// Queues the restart as an unload job: once no load runs or waits, everything is cleared, the empty
/// loader is installed, the scene "GameOver" is loaded and unused assets are swept; then, with `update`,
/// the start component of "GameOver" runs the boot chain again from its expansion-file step, and without,
/// the game scene ("StageMgr") is loaded at once. The loading screen shows meanwhile, and the event
/// queues are emptied either way.
void RestartGame(bool update);
/// Gives the common font to the loading screen's status line and texts and to the error panel's label.
void ApplyInitFont();

}  // namespace hbr::res::ResMgr
