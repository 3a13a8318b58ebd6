#include "updatelogic.h"

#include <cmath>
#include <string>

namespace {

// Single quotes for /bin/sh: nothing inside is special.
std::string shellQuote(const std::string& s)
{
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

} // namespace

std::string UpdateNotesAddress(const BuildSettings& settings)
{
    std::string base = settings.update_base_address;
    if (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/" + settings.update_app_path + "/jc.asp?yanzheng=gengxin&s="
           + settings.software_id;
}

void FillUpdateTransferTask(TransferTask& t, const std::string& address,
                            const std::string& localFile)
{
    t.options = TRANSFER_DOWNLOAD;
    t.address = address;
    t.interval_ms = 1000;
    t.worker_count = 5;
    t.local_file = localFile;
    t.connect_timeout_ms = 5000;
    t.send_timeout_ms = 5000;
    t.receive_timeout_ms = 10000;
    t.block_size = 10240;
}

namespace {
// Inside a quoted name cmd still expands "%...%" and "%1": a literal "%" is
// written "%%". Everything else ("&", "^", "(", ")", blanks, and "!" with
// delayed expansion off, as it is by default) is literal between quotes.
std::string batchQuoted(const std::string& name)
{
    std::string out = "\"";
    for (const char c : name) {
        out += c;
        if (c == '%')
            out += '%';
    }
    return out + "\"";
}
} // namespace

std::string ReplacementScript(const std::string& x)
{
    const std::string updated = batchQuoted(std::string(UPDATED_PREFIX) + x);
    const std::string old = batchQuoted(x);
    return "@echo off\r\n"
           "Taskkill /f /im " + updated + "\r\n"
           "Del " + old + "\r\n"
           "ren \"" + DOWNLOAD_FILE_NAME + "\" " + updated + "\r\n"
           "start \"\" " + updated + "\r\n"
           "Del %0\r\n"
           "Exit";
}

std::string ReplacementShellScript(const std::string& x, std::int64_t oldProcess)
{
    const std::string updated = std::string(UPDATED_PREFIX) + x;
    // The old program is ended by its process id (a name would be a pattern,
    // and cut at 15 bytes), and waited for, at most five seconds.
    const std::string pid = std::to_string(oldProcess);
    return "#!/bin/sh\n"
           "kill " + pid + " 2>/dev/null\n"
           "i=0; while kill -0 " + pid + " 2>/dev/null && [ $i -lt 50 ]; do sleep 0.1; i=$((i+1)); done\n"
           "rm -f -- " + shellQuote(x) + "\n"
           "mv -f -- " + shellQuote(DOWNLOAD_FILE_NAME) + " " + shellQuote(updated) + "\n"
           "chmod +x -- " + shellQuote(updated) + "\n"
           "nohup ./" + shellQuote(updated) + " >/dev/null 2>&1 &\n"
           "rm -f -- \"$0\"\n"
           "exit 0\n";
}

int ProgressPosition(std::int64_t done, double total)
{
    if (total == 0)
        return 0;
    return int(std::lround(double(done) / total * 100.0)); // halves away from zero
}

std::string ProgressLine(int position)
{
    return "稍等一下，程序已更新了：" + std::to_string(position) + "%";
}
