#pragma once
// Where the browser keeps its typed-address history, under HKEY_CURRENT_USER.

inline const char* const typedUrlsPath = "Software\\Microsoft\\Internet Explorer\\TypedURLs";
