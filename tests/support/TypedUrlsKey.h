#pragma once
// Where the browser keeps its typed-address history, under HKEY_CURRENT_USER.

inline const char* const typedUrlsPath = "Software\\Microsoft\\Internet Explorer\\TypedURLs";
// And the visit time of each, under the same value names.
inline const char* const typedUrlsTimePath = "Software\\Microsoft\\Internet Explorer\\TypedURLsTime";
