#include "sys/FileStream.h"

#include "sys/Exceptions.h"

#include <algorithm>

std::atomic<TFileStream::WriteFunction> TFileStream::writeFile{::WriteFile};

TFileStream::TFileStream(const std::wstring& fileName)
    : file_(KernelHandleFrom(
          CreateFileW(fileName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)))
{
    if (!file_)
        throw EFCreateError(FormatMessageText(L"Cannot create file %s", fileName));
}

void TFileStream::WriteBuffer(std::string_view bytes)
{
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), MAXDWORD));
        DWORD written = 0;
        if (!writeFile.load()(file_.get(), bytes.data(), chunk, &written, nullptr) || written != chunk)
            throw EWriteError();
        bytes.remove_prefix(chunk);
    }
}
