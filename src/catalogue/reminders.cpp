/*
 * Assembles the usage note from a fixed list of lines, in order.
 */
#include "reminders.h"

std::string usageNoteUtf8()
{
    const char* lines[] = {
        "功效:",
        "防撤回带提示, 且不影响自己撤回+编辑任意多开",
        "接收文件只读属性去除",
        "应该通用在3.9.x上, 未来应该可用, 除非wx做重大改变的升级",
        "用法:",
        "复制压缩包里的dll到WeChatWin.dll所在目录, 重开微信",
        "注意:",
        "只适用于原版没用过任何补丁/破解的x64的版",
        "原创, 全网独一的处理方式",
        "更新:",
        "2024.07.07 \u2013 3.9.11.19",
        "2024.07.28 \u2013 3.9.11.25",
        "2024.07.31 \u2013 3.9.x universal",
        "2024.09.14 \u2013 3.9.12.15 working",
        "2024.09.28 \u2013 3.9.12.17 working",
    };
    std::string text;
    for (const char* line : lines) {
        // The break goes in front of each line but the first, so the note doesn't end in one; this
        // relies on the first line not being empty.
        if (!text.empty())
            text += "\r\n";
        text += line;
    }
    return text;
}
