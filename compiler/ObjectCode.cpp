// Placeholder until object-code compilation lands: the phase has nothing to do.
#include "ObjectCode.h"

void PrepareObjectCode() {}
void CompileObjectCode(cObjectCode&) {}
