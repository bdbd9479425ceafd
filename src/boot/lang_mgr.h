#pragma once
// The boot's texts: the start-up and patching screens run before any script or configuration is loaded,
// so their status lines, box texts, button labels and progress texts come from this fixed table. {0} to
// {3} are filled by the caller (fmt's positional places).

#include <string_view>

namespace hbr {

namespace LangMgr {

/// The index of each text.
enum class LangTable : int {
    MsgTitle = 0,
    MsgContent = 1,
    InitDown = 2,
    NoUpdate = 3,
    Init = 4,
    InitRes = 5,
    CheckVersion = 6,
    CheckUpdate = 7,
    CopyUpdatePkg = 8,
    DownloadNewVersion = 9,
    CheckResUpdate = 10,
    DownloadingScript = 11,
    DownloadingCfg = 12,
    DownloadingSproto = 13,
    DownloadingResPkg = 14,
    EnterGame = 15,
    RestartGame = 16,
    Ok = 17,
    Cancel = 18,
    Failed = 19,
    TryAgain = 20,
    BeginDownload = 21,
    ErrMsg1 = 22,
    ErrMsg2 = 23,
    ErrMsg3 = 24,
    ErrMsg4 = 25,
    ErrMsg5 = 26,
    ErrMsg6 = 27,
    ErrMsg7 = 28,
    ErrMsg8 = 29,
    ErrMsg9 = 30,
    InfoMsg1 = 31,
    InfoMsg2 = 32,
    InfoMsg3 = 33,
    InfoMsg4 = 34,
    InfoMsg5 = 35,
    ShowMsg1 = 36,
    ResCompressMsg1 = 37,
    ResCompressMsg2 = 38,
    ResCompressMsg3 = 39,
    ResCompressMsg4 = 40,
};

inline constexpr int textCount = 41;

/// Text `index` of the current table.
std::string_view GetLang(LangTable index);
/// "tw" makes the Traditional-Chinese table current; any other language leaves the table as it is. It is
/// the only table, so the boot never calls this.
void SetLang(std::string_view lang);

}  // namespace LangMgr
}  // namespace hbr
