#include "speech/fragment_list.h"

namespace dutch::speech {
namespace {
FragmentList the_list;
}  // namespace

FragmentList& Fragments() { return the_list; }

}  // namespace dutch::speech
