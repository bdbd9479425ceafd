/*
 * Serves the boot's fixed texts by index from a constant table, through a process-wide pointer
 * that GetLang reads on each call and SetLang can set.
 */
#include "boot/lang_mgr.h"

#include <array>

#include "kiln/core/process_state.h"

namespace hbr::LangMgr {
namespace {

using Table = std::array<std::string_view, textCount>;

// Rows follow LangTable's order: Ok is 17, so the eighteenth row is its label. A row inserted
// midway shifts the text of each later index.
constexpr Table lang_tw = {
    "親愛的冒險者：",
    "　　開拓一片大陸，還是創造一段歷史？期待與你一同親歷，一同見證。",
    "初始化完成",
    "不更新版本，直接進入遊戲...",
    "初始化",
    "初始化資源",
    "開始檢查版本...",
    "開始檢查更新...",
    "拷貝更新包：",
    "當前遊戲版本過低，請下載最新版本",
    "開始檢查資源更新...",
    "下載腳本",
    "下載配置",
    "下載協議檔",
    "下載資源更新包：",
    "正在進入遊戲……",
    "正在重啟遊戲……",
    "確認",
    "取消",
    "失敗",
    "再次嘗試",
    "開始下載",
    "獲取bundle內的引導腳本失敗",
    "無法連接伺服器，請檢查網路\n錯誤: {0}失敗 {1}",
    "解析引導腳本失敗",
    "當前遊戲版本過低，請下載最新版本\n當前版本[{0}]\nAPP版本[{1}]",
    "獲取更新失敗,點擊確定重試",
    "更新出錯",
    "無法連接伺服器，請檢查網路。\n錯誤碼：{0}",
    "{0}\n錯誤:{1}--{2}\nurl:{3}",
    "無法連接伺服器，請檢查網路",
    "讀取bundle",
    "下載初始啟動腳本",
    "獲取版本資訊",
    "獲取設定檔",
    "獲取資源設定檔",
    "是否消耗流量下載 {0}更新\n點擊按鈕開始下載",
    "讀取資源設定檔",
    "讀取資源設定檔 {0}/{1}",
    "首次運行解壓資源(不消耗流量):{0}/{1}",
    "解壓資源完成",
};

struct Current {
    const Table* lang = &lang_tw;
};

}  // namespace

std::string_view GetLang(LangTable index) {
    // at() throws std::out_of_range for an index outside 0 to 40. The returned view points at
    // literal text, so it stays valid.
    return kiln::ProcessState<Current>::Get().lang->at(static_cast<std::size_t>(index));
}

void SetLang(std::string_view lang) {
    if (lang == "tw") kiln::ProcessState<Current>::Get().lang = &lang_tw;
}

}  // namespace hbr::LangMgr
