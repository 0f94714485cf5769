// The module-wide state instance. The record's handler slots are fixed when
// the module is built; its name stays blank until init fills it in.
#include "module/module_state.h"

#include "module/qelvo.h"

module_state qelvo = {
    .record =
        {
            .name = "",
            .logon = _MR_LOGON,
            .entry = _MR_EXEC,
            .status = _MR_STATUS,
            .unused_4 = nullptr,
            .logoff = _MR_LOGOFF,
            .hangup = _MR_HANGUP,
            .unused_7 = nullptr,
            .unused_8 = nullptr,
            .shutdown = _MR_SHUTDOWN,
        },
    .message_file = nullptr,
    .log_enabled = 0,
    .log_file_name = nullptr,
    .scratch_buffer = nullptr,
    .scratch_capacity = 0,
    .value_buffer = {},
    .page_buffer = {},
};
