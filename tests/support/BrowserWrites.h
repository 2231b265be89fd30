#pragma once
// The browser's own writes of its history, as the program's tests play them.

#include "support/RegistryContents.h"

#include <string>

// A visit time, its eight bytes all `tag`.
StoredValue Time(char tag);

// The browser types `address`: its run moves down one value, the last first,
// each time with its address, and the address comes on top with its time (no
// time where the browser keeps none, and so has no key for them).
void BrowserTypes(const std::string& address, const StoredValue& time);

// The browser clears its history: every value of both keys goes.
void BrowserClears();

// The browser writes `address` with its time just after its run.
void BrowserAddsAtTheEnd(const std::string& address, const StoredValue& time);

// Just after its run the browser leaves a value that is no string, this one.
void BrowserLeavesAWrongType();
StoredValue AWrongType();
