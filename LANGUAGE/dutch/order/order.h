// Reading order: numbers the parts of host objects in the order in which
// the host reads them out.
#ifndef LANGUAGE_DUTCH_ORDER_ORDER_H_
#define LANGUAGE_DUTCH_ORDER_ORDER_H_

#include <cstdint>

#include "model/host_records.h"

namespace dutch::order {

// Numbers `element` and everything inside it by the rule of its kind.
void OrderElement(model::HostObject* element);
// Own text 0, then each element gets i + 1 and is numbered at once.
void OrderLine(model::HostObject* line);

void OrderTable(void* table);
void OrderAxis(void* axis);
void OrderGraph2D(void* graph);
// One running count from 0 over the whole array of CommentEntry pointers.
void OrderCommentsArray(void** entries, int32_t count);

}  // namespace dutch::order

#endif  // LANGUAGE_DUTCH_ORDER_ORDER_H_
