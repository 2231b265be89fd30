#include "support/BrowserWrites.h"

#include "support/TypedUrlsKey.h"

StoredValue Time(char tag) { return Raw(REG_BINARY, std::string(8, tag)); }

namespace {

// url1, url2, … up to the first missing.
KeyContents RunOf(const KeyContents& values)
{
    KeyContents run;
    for (int index = 1; values.count("url" + std::to_string(index)); ++index)
        run["url" + std::to_string(index)] = values.at("url" + std::to_string(index));
    return run;
}

// The name just after the run of url1, url2, …
std::string AfterTheRun()
{
    return "url" + std::to_string(RunOf(ReadKey(typedUrlsPath).value_or(KeyContents{})).size() + 1);
}

}  // namespace

void BrowserTypes(const std::string& address, const StoredValue& time)
{
    const RegistryKey urls = OpenKey(typedUrlsPath, KEY_QUERY_VALUE | KEY_SET_VALUE);
    const RegistryKey times = OpenKey(typedUrlsTimePath, KEY_QUERY_VALUE | KEY_SET_VALUE);
    const KeyContents run = RunOf(*ReadKey(typedUrlsPath));
    const KeyContents runTimes = ReadKey(typedUrlsTimePath).value_or(KeyContents{});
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
    if (times)
        put(times, 1, time);
}

void BrowserClears()
{
    for (const char* path : {typedUrlsPath, typedUrlsTimePath}) {
        const RegistryKey key = OpenKey(path, KEY_QUERY_VALUE | KEY_SET_VALUE);
        for (const auto& [name, value] : ReadKey(path).value_or(KeyContents{}))
            RegDeleteValueA(key.get(), name.c_str());
    }
}

void BrowserAddsAtTheEnd(const std::string& address, const StoredValue& time)
{
    const std::string name = AfterTheRun();
    SeedKey(typedUrlsPath, {{name, Sz(address)}});
    if (ReadKey(typedUrlsTimePath))  // a browser that keeps no times makes no key for them
        SeedKey(typedUrlsTimePath, {{name, time}});
}

StoredValue AWrongType() { return Raw(REG_DWORD, std::string("\x01\0\0\0", 4)); }

void BrowserLeavesAWrongType() { SeedKey(typedUrlsPath, {{AfterTheRun(), AWrongType()}}); }
