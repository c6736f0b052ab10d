// form_values.h — what a record form's item takes: the text it edits for a field, the check
// of each typed key, and the typed text converted into the record with the message that
// refuses a value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/structure.h"

namespace telun::data::views {

enum class ItemKind { text, number, date, period, shown };  // shown: displayed, not edited

ItemKind item_kind(const Field& f);
// Numbers that take no sign (bit fields, unsigned integers, value-list codes).
bool unsigned_field(const Field& f);
// Characters the item edits: the field's own width, else one that holds every value.
int display_width(const Field& f);
// The field's value as the item shows and edits it (dates "dd.mm.yyyy", "" for none).
std::string item_text(const Field& f, const std::uint8_t* record, std::uint32_t length);

// The messages of refused values (UTF-8).
inline constexpr const char* kBadDay = "Den z rozsahu";
inline constexpr const char* kBadMonth = "Mesic z rozsahu";
inline constexpr const char* kBadDate = "Datum z rozsahu";
inline constexpr const char* kBadNumber = "číslo z rozsahu";
inline constexpr const char* kBadSeparator = "chybný oddělovač";
inline constexpr const char* kNoSign = "Číslo nesmí mít znaménko!";
inline constexpr const char* kTooLong = "Hodnota se do položky nevejde";

// The content as it would be after a typed key: nullptr when it may stand, else the
// refusal: "" for a plain beep, or a message.
const char* check_typed_key(const Field& f, std::string_view content);
// Stores the typed text into the field of `record`: nullptr on success, else the message
// (the record is left as it was).
const char* store_typed(const Field& f, std::string_view text, std::uint8_t* record, std::uint32_t length);

}  // namespace telun::data::views
