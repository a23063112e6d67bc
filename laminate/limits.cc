#include "laminate/limits.h"

#include "record/record_io.h"

namespace torvisk {

void invalid_response() { write(console, "(A39,/)", {" **** Invalid response ****"}); }

void refuse_file_value(int position) { refuse_record(position); }

}  // namespace torvisk
