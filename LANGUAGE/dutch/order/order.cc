#include "order/order.h"

namespace dutch::order {

// Placeholders until reading order lands: number nothing.
void OrderElement(model::HostObject*) {}
void OrderLine(model::HostObject*) {}
void OrderTable(void*) {}
void OrderAxis(void*) {}
void OrderGraph2D(void*) {}
void OrderCommentsArray(void**, int32_t) {}

}  // namespace dutch::order
