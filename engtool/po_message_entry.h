// Which entry a PO message is for: its msgctxt, the entry's ID (or
// translate-toolkit's "TABLE:ID"), or without one its reference TABLE:ID.
#pragma once

#include <cstddef>
#include <string>

#include <gettext-po.h>

#include "po_import_run.h"

// The entry a message names among the table's n, or -1 after reporting why
// there is none.
long EntryOfMessage(po_message_t m, const char *context, const char *msgid, size_t n, const ImportRun &run,
                    const std::string &place, const Fault &fault);
