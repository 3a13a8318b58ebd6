/*
 * Opens, positions, replaces and marks files, taking their paths as UTF-8 and using the wide
 * system calls so that the ANSI code page never limits a name. Failure shows in the return value,
 * and replaceFile adds the system's reason as UTF-8 text.
 */
#include "system/files.h"

#include "system/win/winplatform.h"

#include <objbase.h>
#include <shobjidl.h>

namespace {

std::string systemReason(DWORD error)
{
    // The system allocates the message and stores its address here, hence the cast below and the
    // LocalFree.
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                       | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0,
                                   nullptr);
    // If no message is found, text stays null and n is 0, so error 5 would read "error 5".
    std::wstring wide(text ? text : L"", n);
    LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' '))
        wide.pop_back();
    return wide.empty() ? "error " + std::to_string(error) : wideToCodePage(wide, CP_UTF8);
}

} // namespace

std::FILE* openFileUtf8(const std::string& utf8Path, const char* mode)
{
    const std::wstring wideMode = codePageToWide(mode, CP_UTF8).value_or(std::wstring());
    return _wfopen(filePathOfUtf8(utf8Path).c_str(), wideMode.c_str());
}

bool seekFile(std::FILE* file, std::int64_t offset)
{
    // long has 32 bits on Windows, so plain fseek could not reach past 2 GB.
    return _fseeki64(file, offset, SEEK_SET) == 0;
}

bool replaceFile(const std::string& fromUtf8, const std::string& toUtf8, std::string* why)
{
    // A move to another volume fails, since copying is not allowed by the flags. why is written
    // only on failure and must not be null.
    if (MoveFileExW(filePathOfUtf8(fromUtf8).c_str(), filePathOfUtf8(toUtf8).c_str(),
                    MOVEFILE_REPLACE_EXISTING))
        return true;
    *why = systemReason(GetLastError());
    return false;
}

bool markFileOrigin(const std::string& utf8Path, const std::string& address)
{
    // Called from the user-interface thread, where Qt has started COM.
    IAttachmentExecute* attachments = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AttachmentServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAttachmentExecute, reinterpret_cast<void**>(&attachments))))
        return false;
    // This program's own mark among the services' callers.
    static const GUID client = {0x6b1e2f0a, 0x3c4d, 0x4e8f,
                                {0x9a, 0x61, 0x2d, 0x7c, 0x35, 0x0e, 0x81, 0x4b}};
    const std::wstring path = filePathOfUtf8(utf8Path).wstring();
    const std::wstring source = codePageToWide(address, CP_UTF8).value_or(std::wstring());
    // Save comes last because it acts on the path and source set before it; the first failing step
    // skips the rest, and Release still runs.
    const bool marked = SUCCEEDED(attachments->SetClientGuid(client))
                        && SUCCEEDED(attachments->SetLocalPath(path.c_str()))
                        && SUCCEEDED(attachments->SetSource(source.c_str()))
                        && SUCCEEDED(attachments->Save());
    attachments->Release();
    return marked;
}
