#pragma once
// The refresh of the bootstrap document that the scripts can ask for after the boot: the published
// copies are tried in turn, and the first one that parses replaces the current record.

#include <string>
#include <vector>

#include "kiln/core/routine.h"

namespace hbr {

namespace CheckResRoutine {

/// Asks each URL in turn (with a time-stamp suffix, so no cache answers) for the document, one frame at a
/// time, and stores the first record that parses through HbrGlobal::SetBootCfg. A transfer error or a
/// document that does not parse is logged and the next URL is tried; a failed refresh leaves the current
/// record as it is. At the end the running stage manager is told CHECKRES_EVENT with
/// "BOOTSTRAP_UPDATE_SUC" or "BOOTSTRAP_UPDATE_FAIL". The routine never throws; started on the stage
/// manager, it ends without a notice when that object goes first.
kiln::Routine SetBootstrapFromUrl(std::vector<std::string> urls);

}  // namespace CheckResRoutine

namespace HbrGlobal {

/// Starts the refresh over bootstrapUrls on the running stage manager; with no URLs (or no stage manager
/// to run it on) the scripts are told of the failure at once.
void UpdateBootstrap();

}  // namespace HbrGlobal

}  // namespace hbr
