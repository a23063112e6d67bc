// The statements of the record layer: a format list paired with its items,
// the fields placed in records and the records handed to a unit (writes), or
// taken from a unit and converted field by field (reads); the call chain and
// the fatal error report of a statement that failed.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#include "record/record_io.h"
#include "record/record_io_internal.h"

namespace torvisk {
namespace detail {

std::vector<const char*>& procedures() {
  static std::vector<const char*> running;
  return running;
}

std::vector<std::string> call_chain() {
  const auto& running = procedures();
  return std::vector<std::string>(running.rbegin(), running.rend());
}

RecordError error_on(RecordError::Kind kind, std::string file, bool is_console, long record,
                     int position) {
  RecordError error;
  error.kind = kind;
  error.file = std::move(file);
  error.is_console = is_console;
  error.record = record;
  error.position = position;
  error.chain = call_chain();
  return error;
}

namespace {

// Pairs descriptors with items. When the items are used up, processing goes on
// through / and nX up to the next data descriptor or the end of the list; items
// left at the end of the list start a new record and the list again.
template <class Data, class Skip, class NextRecord>
void run_format(const FormatList& list, std::size_t item_count, Data data, Skip skip,
                NextRecord next_record) {
  if (item_count > 0 && !list.has_data) record_io_misuse("items for a list without data descriptors");
  std::size_t used = 0;
  for (;;) {
    for (const Descriptor& d : list.items) {
      switch (d.kind) {
        case Descriptor::X: skip(d.width); break;
        case Descriptor::slash: next_record(); break;
        case Descriptor::BN: break;  // blanks are ignored in numeric fields anyway
        default:
          if (used == item_count) return;
          data(d, used++);
      }
    }
    if (used == item_count) return;
    next_record();
  }
}

// Blanks in a record 16 at a time, the last group running on past `n` into
// the record's slack: a field's few blanks cost no call.
void blanks(char* out, std::size_t n) {
  static constexpr char sixteen[17] = "                ";
  for (std::size_t k = 0; k < n; k += 16) std::memcpy(out + k, sixteen, 16);
}

// n characters from `from` to `out`, eight at a time with the last eight
// overlapping, so a field's text costs no call; nothing past `from + n` is
// read (a literal may end there).
inline void copy_short(char* out, const char* from, std::size_t n) {
  if (n >= 8) {
    for (std::size_t k = 0; k + 8 < n; k += 8) std::memcpy(out + k, from + k, 8);
    std::memcpy(out + n - 8, from + n - 8, 8);
    return;
  }
  if (n >= 4) {
    std::memcpy(out, from, 4);
    std::memcpy(out + n - 4, from + n - 4, 4);
    return;
  }
  if (n >= 2) {
    std::memcpy(out, from, 2);
    std::memcpy(out + n - 2, from + n - 2, 2);
    return;
  }
  if (n == 1) out[0] = from[0];
}

// The characters an A descriptor of `width` shows of an item, blank-padded
// to the item's declared length L: a text constant's L is the A width unless
// it says otherwise (its own length under a bare A).
struct AItem {
  const char* chars;
  std::size_t count;  // characters at hand, at most L; blanks follow up to L
  int length;         // L
};

AItem a_item(const Item& item, int width) {
  switch (item.kind()) {
    case Item::Kind::text: {
      const std::string_view text = item.text();
      const int length = item.length() >= 0 ? item.length() : width > 0 ? width : int(text.size());
      return {text.data(), std::min(text.size(), std::size_t(length)), length};
    }
    case Item::Kind::chars: return {item.chars(), std::size_t(item.length()), item.length()};
    case Item::Kind::char_value: return {nullptr, 1, 1};
    default: record_io_misuse("A with a numeric item");
  }
}

// The A field of an item, written to out[0, w) with w the A width (a bare A:
// L): w > L right-aligns the item, w <= L keeps its first w characters.
void a_field(const Item& item, const AItem& a, std::size_t w, char* out) {
  const std::size_t length = std::size_t(a.length);
  const std::size_t lead = w > length ? w - length : 0;
  const std::size_t shown = std::min(w, length);
  const std::size_t copied = std::min(a.count, shown);
  blanks(out, lead);
  if (item.kind() == Item::Kind::char_value) {
    if (copied) out[lead] = item.char_value();
  } else {
    std::memcpy(out + lead, a.chars, copied);
  }
  blanks(out + lead + copied, shown - copied);
}

int integer_item(const Item& item) {
  if (item.kind() == Item::Kind::int_value) return item.int_value();
  if (item.kind() == Item::Kind::int_var) return *item.int_var();
  record_io_misuse("I with a non-integer item");
}

float real_item(const Item& item) {
  if (item.kind() == Item::Kind::real_value) return item.real_value();
  if (item.kind() == Item::Kind::real_var) return *item.real_var();
  record_io_misuse("F or E with a non-real item");
}

// The longest record a write statement may build: far beyond any format list
// of the program (the widths are constants of its statements).
constexpr std::size_t kLongestRecord = 4096;

// The records of one write statement, each handed to `emit` as it ends;
// `check` sees each numeric field with the column it ends at. The statement's
// layout was parsed once (its format is a constant); each field is written
// straight into the record, which is kept from statement to statement, so a
// record costs no allocation and no copy but the one into its unit. When the
// items are used up, processing goes on through / and nX up to the next data
// descriptor or the end of the list; items left at the end of the list start
// a new record and the list again.
template <class Emit, class Check>
void write_records(std::string_view format, std::initializer_list<Item> items, Emit emit,
                   Check check) {
  const FormatList& list = cached_format(format);
  const Item* item = items.begin();
  const Item* const last = items.end();
  if (item != last && !list.has_data) record_io_misuse("items for a list without data descriptors");
  static char record[kLongestRecord + 16];  // 16 of slack for blanks()
  std::size_t length = 0;  // the record's columns so far
  std::size_t column = 0;  // where the next field goes, counted from 0
  for (;;) {
    for (const Descriptor& d : list.items) {
      switch (d.kind) {
        case Descriptor::X: column += std::size_t(d.width); continue;
        case Descriptor::slash:
          emit(std::string_view(record, length));
          length = column = 0;
          continue;
        case Descriptor::BN: continue;
        default: break;
      }
      if (item == last) {
        emit(std::string_view(record, length));  // the statement ends its record
        return;
      }
      // Columns skipped by nX become blanks only once something follows them.
      const std::size_t room = kLongestRecord - std::min(column, kLongestRecord);
      if (length < column && column <= kLongestRecord) blanks(record + length, column - length);
      char* const out = record + column;
      std::size_t width = std::size_t(std::max(d.width, 0));
      if (d.kind == Descriptor::A && d.width > 0 && item->kind() == Item::Kind::text &&
          item->length() < 0) {
        // A literal under Aw, nearly every A field: its declared length is w,
        // so it is its first w characters, blank-padded.
        if (width > room) record_io_misuse("a record longer than any statement writes");
        const std::string_view text = item->text();
        const std::size_t copied = std::min(text.size(), width);
        copy_short(out, text.data(), copied);
        blanks(out + copied, width - copied);
        column += width;
        length = column;
        ++item;
        continue;
      }
      AItem a{};
      if (d.kind == Descriptor::A) {
        a = a_item(*item, d.width);
        if (d.width == 0) width = std::size_t(a.length);
      }
      if (width > room) record_io_misuse("a record longer than any statement writes");
      switch (d.kind) {
        case Descriptor::A: a_field(*item, a, width, out); break;
        case Descriptor::I:
          format_i(out, integer_item(*item), d.width);
          check(d, std::string_view(out, width), column + width);
          break;
        case Descriptor::F:
          format_f(out, real_item(*item), d.width, d.decimals);
          check(d, std::string_view(out, width), column + width);
          break;
        case Descriptor::E:
          format_e(out, real_item(*item), d.width, d.decimals);
          check(d, std::string_view(out, width), column + width);
          break;
        default: record_io_misuse("G is for input only");
      }
      column += width;
      length = column;
      ++item;
    }
    if (item == last) break;
    emit(std::string_view(record, length));
    length = column = 0;
  }
  emit(std::string_view(record, length));  // the end of the statement ends the current record
}

// One read statement: `next` gives each record, `fail` builds the error for a
// bad field at a column of the current record. `*field_end` is left at the
// last column of the last field read: where its descriptor's width ends, or
// the comma that ended it early.
template <class Next, class Fail>
void read_records(std::string_view format, std::initializer_list<Item> items, Next next,
                  Fail fail, int* field_end) {
  const FormatList& list = cached_format(format);
  std::string record = next();  // every read begins with a new record
  std::size_t column = 0;
  // Columns beyond the end of the record read as blanks.
  auto field = [&](std::size_t width) {
    assert(column + width <= kRecordColumns);  // no format reads beyond the kept columns
    std::string text = column < record.size() ? record.substr(column, width) : std::string();
    text.resize(width, ' ');
    return text;
  };
  run_format(
      list, items.size(),
      [&](const Descriptor& d, std::size_t k) {
        const Item& item = *(items.begin() + k);
        if (d.kind == Descriptor::A) {
          if (item.kind() != Item::Kind::chars) record_io_misuse("A reads a character variable");
          const std::size_t length = std::size_t(item.length());
          const std::size_t width = d.width ? std::size_t(d.width) : length;
          std::string text = field(width);
          // w > L skips w - L columns; w < L fills the rest with blanks.
          if (width > length) text.erase(0, width - length);
          text.resize(length, ' ');
          std::copy(text.begin(), text.end(), item.chars());
          column += width;
          *field_end = int(column);
          return;
        }
        *field_end = int(column) + d.width;
        std::string text = field(std::size_t(d.width));
        const std::size_t comma = text.find(',');
        column += comma == std::string::npos ? text.size() : comma + 1;
        if (comma != std::string::npos) *field_end = int(column);  // reading stopped at the comma
        FieldStatus status;
        if (d.kind == Descriptor::I) {
          if (item.kind() != Item::Kind::int_var) record_io_misuse("I reads an integer variable");
          status = read_int_field(text, item.int_var());
        } else {
          if (item.kind() != Item::Kind::real_var) record_io_misuse("F, E, G read a real variable");
          status = read_real_field(text, d.decimals, item.real_var());
        }
        if (status == FieldStatus::invalid) throw fail(RecordError::invalid_character, int(column));
        if (status == FieldStatus::out_of_range) throw fail(RecordError::out_of_range, int(column));
      },
      [&](int n) { column += std::size_t(n); },
      [&] {
        record = next();
        column = 0;
      });
  // The rest of the last record is discarded.
}

// A number its field can only show as asterisks: saved so, it could never be
// read back.
bool shown_as_asterisks(const Descriptor& d, std::string_view field) {
  return (d.kind == Descriptor::I || d.kind == Descriptor::F || d.kind == Descriptor::E) &&
         !field.empty() && field.find_first_not_of('*') == std::string_view::npos;
}

// An allocation refused inside a statement ends the run with the fatal report
// on the statement's unit, never with an abort.
RecordError no_memory(Unit unit) {
  if (unit == console) {
    const Console& c = the_console();
    return error_on(RecordError::no_memory, "STDIN", true, c.lines_read + 1, 0);
  }
  return file_error(RecordError::no_memory, the_file().records + 1, 0);
}

void write_statement(Unit unit, std::string_view format, std::initializer_list<Item> items) {
  if (unit == console) {
    write_records(format, items, show_record,
                  [](const Descriptor&, std::string_view, std::size_t) {});
    flush_console();
    return;
  }
  begin_writing();
  const bool data = the_file().contents == Contents::data;
  write_records(format, items, file_write_record,
                [data](const Descriptor& d, std::string_view field, std::size_t end) {
                  if (data && shown_as_asterisks(d, field))
                    throw file_error(RecordError::out_of_range, the_file().records + 1, int(end));
                });
}

void read_statement(Unit unit, std::string_view format, std::initializer_list<Item> items) {
  if (unit == console) {
    flush_console();
    Console& c = the_console();
    int field_end = 0;
    read_records(
        format, items, console_record,
        [&](RecordError::Kind kind, int column) {
          return error_on(kind, "STDIN", true, c.lines_read, column);
        },
        &field_end);
    return;
  }
  begin_reading();
  read_records(
      format, items, file_record,
      [](RecordError::Kind kind, int column) {
        return file_error(kind, the_file().records, column);
      },
      &the_file().last_field_end);
}


}  // namespace
}  // namespace detail

using namespace detail;

void write(Unit unit, std::string_view format, std::initializer_list<Item> items) {
  try {
    write_statement(unit, format, items);
  } catch (const std::bad_alloc&) {
    throw no_memory(unit);
  }
}

void read(Unit unit, std::string_view format, std::initializer_list<Item> items) {
  try {
    read_statement(unit, format, items);
  } catch (const std::bad_alloc&) {
    throw no_memory(unit);
  }
}

// The end of a run, normal or fatal, is that of both units at once.
void close_all() {
  disconnect();
  try {
    send_held_console();
  } catch (const RecordError&) {
    // Nothing more can be shown; the report about to be written tells why.
  }
}

void finish() {
  close();
  send_held_console();
}

Procedure::Procedure(const char* name) { procedures().push_back(name); }
Procedure::~Procedure() { procedures().pop_back(); }

namespace {

const char* kind_text(RecordError::Kind kind) {
  switch (kind) {
    case RecordError::invalid_character: return "Invalid character in numeric field";
    case RecordError::end_of_file: return "End of file encountered";
    case RecordError::not_connected: return "File not connected";
    case RecordError::write_refused: return "Write refused by the device";
    case RecordError::out_of_range: return "Number out of range";
    case RecordError::open_failed: return "Cannot open file";
    case RecordError::no_memory: return "Insufficient memory";
  }
  return "Input/output error";
}

}  // namespace

std::string fatal_report(const RecordError& error) {
  std::string report = "\r\n";
  report += kind_text(error.kind);
  if (error.has_unit) {
    report += ",\r\n File=" + error.file + ", Unit=" + (error.is_console ? "*" : "10") +
              ", Record=" + std::to_string(error.record) +
              ", Position=" + std::to_string(error.position);
  }
  report += "\r\n";
  for (std::size_t k = 0; k < error.chain.size(); ++k)
    report += (k == 0 ? " in " : "\r\nCalled by ") + error.chain[k];
  if (!error.chain.empty()) report += "\r\n";
  return report;
}
}  // namespace torvisk
