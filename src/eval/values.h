// eval/values.h: the values of the language: the token array a statement is held in, the kinds
// of value (relation, set variable, string variable, literal), the string variables, operand
// conversions, temporaries and the printing of values.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "factbase/nametab.h"
#include "factbase/sets.h"
#include "factbase/text.h"

namespace KalcModule {
constexpr int32_t maxTokens = 30;
constexpr int32_t strSize = 255;
constexpr const char* eofToken = Text::eofText;

// Tokens 1 .. n of one logical line; slot 0 unused.
using TokenArray = std::array<std::string, maxTokens + 1>;

bool isBOOL(std::string_view text);
bool isQuoted(std::string_view text);
bool isNumeric(std::string_view text);  // a number literal or a string variable holding one
int32_t findSTRINGVar(std::string_view name);
bool isSTRINGVar(std::string_view name);
const std::string& STRINGVarValue(int32_t position);
const std::string& STRINGVarName(int32_t position);
int32_t STRINGVarsSize();
void makeSTRINGVar(std::string_view name, std::string_view value);
void assignExistingSTRINGVar(std::string_view name, std::string_view value);
void clearSTRINGVar(std::string_view name);
void clearSTRINGVars();
std::string unquote(std::string_view text);
std::string evalSTRING(std::string_view text, bool warn);
void evalSet(std::string_view text, SetHandle& handle, bool& isNew);
SetHandle evalSetAsTempCanWarn(std::string_view text, bool warn);
void evalStringAsSingleton(std::string_view text, SetHandle& handle, bool& isNew);
SetHandle evalStringAsSingletonTemp(std::string_view text);
std::string newTemp();
void pushTempMark();
void clearAndPopTemps();
void freeIfTemp(std::string_view name);
bool isTempName(std::string_view name);
int32_t tempCount();
int32_t tempMarkTop();
void putRel(std::string_view name);
void putRelSample(std::string_view name, int32_t begin, int32_t count);
void putSetVar(std::string_view name);
void putSetVarSample(std::string_view name, int32_t begin, int32_t count);
void putSTRINGVar(std::string_view name);
void putRelValue(std::string_view name);
void putSetVarValue(std::string_view name);

// A statement of one token, as the command table takes it: the printing of a lone value goes
// through the interpreter's table, which hands itself over here at start-up.
using LoneLineRunner = bool (*)(TokenArray& tokens, int32_t n);
void setLoneLineRunner(LoneLineRunner run);
bool runLoneLine(TokenArray& tokens);
}  // namespace KalcModule
