// Reading order: numbers the parts of host objects in the order in which
// the host reads them out. Every part gets its place among its parent's
// parts in its order field; a container's own text comes first (0) and its
// parts follow from 1. Only positions are written; nothing is kept.
#ifndef LANGUAGE_DUTCH_ORDER_ORDER_H_
#define LANGUAGE_DUTCH_ORDER_ORDER_H_

#include <cstdint>

#include "model/host_records.h"

namespace dutch::order {

// Numbers `element` and everything inside it by the rule of the kind it
// answers. A kind without a rule is left as it is, inside and out.
void OrderElement(model::HostObject* element);
// Own text 0, then each element gets i + 1 and is numbered at once, before
// the next element gets its order.
void OrderLine(model::HostObject* line);

// Own text 0, the TableGrid (first part) 1, then the grid's one numbering of
// column positions, row positions and cells; cells are numbered as elements.
void OrderTable(void* table);
// Own text 0 and parts 1 to n; the parts are not entered.
void OrderAxis(void* axis);
// Own text 0 and the first part 1; nothing else.
void OrderGraph2D(void* graph);
// One running count from 0 over the array of CommentEntry pointers. An
// entry whose order is not 0 is numbered whole; an entry whose order is 0
// has its parts numbered instead and keeps its 0. A whole entry given 0
// therefore has its parts numbered by the next call: the host relies on it.
void OrderCommentsArray(void** entries, int32_t count);

}  // namespace dutch::order

#endif  // LANGUAGE_DUTCH_ORDER_ORDER_H_
