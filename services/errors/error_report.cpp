#include "services/errors/error_report.h"
#include "platform/tool_state.h"

#include "services/console/console.h"
#include "services/errors/after_child_messages.h"
#include "services/errors/message_catalogue.h"
#include "services/rules/system_rules.h"

namespace {

// The module name, exactly 8 characters, printed as stored.
AFTER_CHILD_DATA constexpr char kModuleName[8] = {'V', 'O', 'R', 'D', 'A', 'X', 'I', 'L'};

// The key wait's pause before the key is read: 200 x 1000 loop steps.
constexpr uint16_t kWaitOuterSteps = 200;
constexpr uint16_t kWaitInnerSteps = 1000;

// The report's channel is a system rule: DOS's console output, or standard error.
void put(uint8_t byte) {
    if constexpr (kRules.reports_on_error_handle)
        machine::windows_error_output(&byte, 1);
    else
        machine::dos_direct_output(byte);
}

void put_text(const char* text) {
    while (*text) put(static_cast<uint8_t>(*text++));
}

AFTER_CHILD void put_line_end() {
    put(0x0D);
    put(0x0A);
}

AFTER_CHILD void put_message(uint16_t number) {
    const char* text = errors::message_text(number);
    if (text) put_text(text);
}

AFTER_CHILD void put_hex_word(uint16_t value) {
    AFTER_CHILD_DATA static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) put(static_cast<uint8_t>(kDigits[(value >> shift) & 0xF]));
}

// Run-time error n has message 1000h + n, an internal error its own number; either falls back
// to "Unprintable error" when the catalogue has no text for it.
uint16_t message_number_of(uint16_t error_number) {
    uint16_t number = error_number <= 255 ? static_cast<uint16_t>(message::run_time_base + error_number) : error_number;
    return errors::message_text(number) ? number : message::unprintable_error;
}

}  // namespace

namespace errors {

static_assert(kept_after_child(message::unprintable_error) && kept_after_child(message::in) &&
                  kept_after_child(message::module) && kept_after_child(message::at_address) &&
                  kept_after_child(message::hit_any_key),
              "a report after a child prints its own texts");
AFTER_CHILD void write_full_report(uint16_t number, machine::FarPtr step_address) {
    console_note_report();
    put_line_end();
    put_message(message_number_of(number));
    put_message(message::in);
    put_message(message::module);
    for (char c : kModuleName) put(static_cast<uint8_t>(c));
    put_message(message::at_address);
    put_hex_word(step_address.segment);
    put(':');
    put_hex_word(step_address.offset);
    put_line_end();
}

AFTER_CHILD void write_short_report(uint16_t number) {
    console_note_report();
    put_line_end();
    put_message(number);
    put_line_end();
}

}  // namespace errors

AFTER_CHILD void key_wait() {
    put_line_end();
    put_message(message::hit_any_key);
    for (volatile uint16_t outer = 0; outer < kWaitOuterSteps; outer = outer + 1)
        for (volatile uint16_t inner = 0; inner < kWaitInnerSteps; inner = inner + 1) {}
    machine::dos_flush_and_read_key();
    put_line_end();
}
