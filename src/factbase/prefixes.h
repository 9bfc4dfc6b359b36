// factbase/prefixes.h: module Prefixes, the reserved name forms that encode schemes, attributes,
// edges, lists and long strings in plain names, and the building of edge names.
#pragma once
#include <cstdint>
#include <string_view>

#include "factbase/nametab.h"

namespace Prefixes {
constexpr const char* schemePrefix = "$_";
constexpr int32_t lenSchemePrefix = 2;
constexpr const char* attributePrefix = "@_";
constexpr int32_t lenAttributePrefix = 2;
constexpr const char* schemeAttributePrefix = "$_@_";
constexpr int32_t lenSchemeAttributePrefix = 4;
constexpr const char* prefixRelEntity = "[?";
constexpr int32_t lenPrefixRelEntity = 2;
constexpr const char* suffixRelEntity = "?]";
constexpr int32_t lenSuffixRelEntity = 2;
constexpr const char* edgePrefix = "[_";
constexpr int32_t lenEdgePrefix = 2;
constexpr const char* edgeSeparator = ",_";
constexpr int32_t lenEdgeSeparator = 2;
constexpr const char* edgeSuffix = "_]";
constexpr int32_t lenEdgeSuffix = 2;
constexpr const char* listPrefix = "$LIST_";
constexpr int32_t lenListPrefix = 6;
constexpr const char* schemeListPrefix = "$_$LIST_";
constexpr int32_t lenSchemeListPrefix = 8;
constexpr const char* strPrefix = "$STR_";
constexpr int32_t lenStrPrefix = 5;
constexpr const char* schemeStrPrefix = "$_$STR_";
constexpr int32_t lenSchemeStrPrefix = 7;

void init();
// Interns "[_" relation ",_" source ",_" target "_]" (note the argument order). A joined text
// longer than 255 characters keeps its first 236 characters, then "~", 16 hexadecimal digits
// of a hash of the whole text and "_]" (255 in all), so that long edges stay apart.
NameNum edgeAsString(NameNum source, NameNum relation, NameNum target);
// Interns prefix followed by the text of name ("$_", "@_" or "$_@_"). When the whole would
// exceed 255 characters, "***Error: Scheme name too long: <N>" ("$_") or
// "***Error: Attribute name too long: <N>" (the other two) goes to standard error and the name
// loses as many characters at its end as the prefix has.
NameNum prefixedName(std::string_view prefix, std::string_view text);
NameNum prefixedName(std::string_view prefix, NameNum name);
}  // namespace Prefixes
