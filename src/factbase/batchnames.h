// factbase/batchnames.h: module BatchNames, the batch interner: texts to be named are handed in
// one by one and get provisional kinds (-1, -2, ...); resolve names them all together, in the
// order they came, as the same number of nameTab::nameNum calls would. On the way it asks a
// small cache of recently named texts first (the recent names: relation names and popular
// entities repeat from tuple to tuple), and sends the rest to the name table's batched lookup
// (nameTab::nameNums), whose passes overlap the memory accesses of neighbouring lookups.
//
// Used by the scanner under deferred naming (TAScan::setDeferredNaming). A provisional kind is
// valid until drop; resolved turns it into its name number after resolve.
#pragma once
#include <cstdint>
#include <string_view>

#include "factbase/nametab.h"

namespace BatchNames {
// Forgets every text handed in, named or not, and the recent names (names may have been reset
// since).
void reset();
// Makes the recent names' room; called before a run of texts, so that running out of memory
// shows there.
void prepare();
// The provisional kind of text, which is copied.
NameNum defer(std::string_view text);
// The provisional kind of text, which is not copied: it must stay in place until resolve. hash
// is its nameTab::textHash; tag (0 or more) is the caller's, given back by tagOf. A text handed
// in this way skips the recent names (its caller knows it is new to its part of the input).
NameNum deferInPlace(std::string_view text, uint64_t hash, int32_t tag);
// Whether some text handed in is not named yet.
bool pending();
// The provisional kinds -first .. -last that a resolve named.
struct Named {
  int32_t first, last;
};
// Names every pending text, in the order they were handed in.
Named resolve();
// The tag of the i-th text (as deferInPlace got it), or -1 for a copied text.
int32_t tagOf(int32_t i);
// The name number of a provisional kind after resolve; any other kind as it is.
NameNum resolved(NameNum kind);
// Forgets the provisional kinds: every text must be named, and none may be held any more.
void drop();
}  // namespace BatchNames
