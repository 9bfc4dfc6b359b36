// factbase/storage.h: module nameStorage, the one growing byte array that holds the characters
// of every interned name, each followed by a zero byte, in interning order.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace nameStorage {
void init();
// Appends text and a zero byte at nextFree (growing first as needed) and returns the 1-based
// offset of its first character. Growth failure ends the program (status 255).
int32_t store(std::string_view text);
// The zero-terminated string at offset (1 .. nextFree - 1). Valid until the next store().
std::string_view fetch(int32_t offset);
// Pointer to the byte at offset; valid until the next store().
const char* at(int32_t offset);
// Capacity back to exactly 2,000,000 bytes, nextFree to 1.
void reset();
// One growth step: +2,000,000 bytes.
void incrementStorage();
int32_t nextFree();
// Whether store() of a text of length characters fits without growing the store.
bool hasRoom(size_t length);
// A hint before a large load: address space for bytes more characters, so that growth steps
// add pages without moving the store. Nothing visible changes; nothing happens when the space
// cannot be had.
void reserve(int64_t bytes);
// The capacity a reset store reaches when grown step by step until it holds the bytes
// 1 .. nextFree - 1 (nextFree at least 1).
int32_t capacityFor(int32_t nextFree);
// The store's block of the compressed image: nextFree (4 bytes, little-endian) and the bytes
// 1 .. nextFree - 1. False when a write fails.
bool writeStorage(std::FILE* f);
// Replaces the store by bytes[1 .. nextFree - 1]: bytes is sized to capacityFor(nextFree) + 1
// (without moving when it has reserved that) and swapped in; the argument gets the old store.
// The bytes must be zero-terminated names.
void readStorage(std::vector<char>& bytes, int32_t nextFree);
int32_t maxStorage();
// The listing behind "option dumpnames".
void dump();
}  // namespace nameStorage
