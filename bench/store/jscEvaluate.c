// Evaluates one script file in a fresh JavaScriptCore context (the engine of the host's web view)
// and prints the value of its last expression.
#include <jsc/jsc.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s SCRIPT\n", argv[0]);
    return 2;
  }
  gchar* source = NULL;
  gsize length = 0;
  if (!g_file_get_contents(argv[1], &source, &length, NULL)) {
    fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  JSCContext* context = jsc_context_new();
  JSCValue* result = jsc_context_evaluate(context, source, (gssize)length);
  JSCException* exception = jsc_context_get_exception(context);
  if (exception) {
    fprintf(stderr, "%s\n", jsc_exception_get_message(exception));
    return 1;
  }
  gchar* text = jsc_value_to_string(result);
  printf("%s\n", text);
  return 0;
}
