#include "support/BrowserWrites.h"

#include "support/TypedUrlsKey.h"

StoredValue Time(char tag) { return Raw(REG_BINARY, std::string(8, tag)); }

void BrowserTypes(const std::string& address, const StoredValue& time)
{
    const RegistryKey urls = OpenKey(typedUrlsPath, KEY_QUERY_VALUE | KEY_SET_VALUE);
    const RegistryKey times = OpenKey(typedUrlsTimePath, KEY_QUERY_VALUE | KEY_SET_VALUE);
    const KeyContents run = *ReadKey(typedUrlsPath), runTimes = *ReadKey(typedUrlsTimePath);
    const auto put = [](const RegistryKey& key, int index, const StoredValue& value) {
        RegSetValueExA(key.get(), ("url" + std::to_string(index)).c_str(), 0, value.type,
                       reinterpret_cast<const BYTE*>(value.bytes.data()), static_cast<DWORD>(value.bytes.size()));
    };
    for (int index = static_cast<int>(run.size()); index >= 1; --index) {
        const std::string name = "url" + std::to_string(index);
        put(urls, index + 1, run.at(name));
        if (runTimes.count(name))
            put(times, index + 1, runTimes.at(name));
    }
    put(urls, 1, Sz(address));
    put(times, 1, time);
}
