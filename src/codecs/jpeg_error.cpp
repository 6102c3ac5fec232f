/*
 * Sends libjpeg's fatal errors back to the running phase's setjmp with the message number kept,
 * and silences warnings and trace output by replacing the standard manager's message hooks.
 */
#include "codecs/jpeg_error.h"

#include "platform/error.h"

namespace plv {

namespace {

void OnError(j_common_ptr info) {
  // The cast holds because manager is TJpegErrorManager's first member.
  auto* errors = reinterpret_cast<TJpegErrorManager*>(info->err);
  errors->code = info->err->msg_code;
  std::longjmp(errors->jump, 1);
}

void OnMessage(j_common_ptr, int) {}
void OnOutput(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* InstallJpegErrorManager(TJpegErrorManager& errors) {
  jpeg_std_error(&errors.manager);
  errors.manager.error_exit = OnError;
  errors.manager.emit_message = OnMessage;
  errors.manager.output_message = OnOutput;
  return &errors.manager;
}

std::string JpegErrorText(int code) { return FormatMessage("JPEG error #%d", code); }

}  // namespace plv
