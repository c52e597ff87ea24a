/*
 * Prints a fixed refusal and returns the outcome of OfferRestart, which the calling scene can
 * return as its own.
 */
#include "scenes/no_way_home.h"

namespace kvarbunya {

SceneOutcome NoWayHome(Toolkit& t) {
  t.ShowLines({
      "А домой Вася, между прочим, не пойдет - я совсем забыл вам сказать."_line,
      "Жаль, конечно, но от этого варианта придется отказаться. Вернитесь и попробуйте еще раз."_line,
  });
  return t.OfferRestart();
}

}  // namespace kvarbunya
