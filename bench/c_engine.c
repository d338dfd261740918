/* The yardstick engine (c_engine.h): the plain engine as a direct C program.
 * Compiled once as it is and once with C_ENGINE_COUNTS defined, which adds
 * the counting of c_engine_counts.h and names the functions
 * c_engine_counting_*. */
#include "c_engine.h"

#include <string.h>

#ifdef C_ENGINE_COUNTS
#define NAME(x) c_engine_counting_##x
#define COUNTS_PARAM , struct CEngineCounts* counts
#define COUNTS_ARG , counts
/* A step tried, as the plain engine's Tally counts it; a step carried out
 * (written and moved), on the ring or the long tape. */
#define COUNT_STEP() (++counts->steps)
#define COUNT_CARRY_OUT() (++runSteps)
#define COUNT_LONG_CARRY_OUT() (++runSteps, ++counts->longSteps)
#define COUNT_PUSH() (++counts->pushes[depth], pushedInWorld(&watch, depth))
#define COUNT_MOVE(right) (watch.offset = (watch.offset + ((right) ? 31u : 1u)) & 31)
#define COUNT_LONG_ENTERED() (++counts->longEntered)
#define RUN_END(kind) \
  (runEnded(counts, (kind), depth, topState, runSteps), classify(counts, &watch, (kind), depth, stateLimit, runSteps), \
   runSteps = 0)
#define COUNT_ENTRY(i) entryMet(&watch, (i), ring, head, spanL, spanR, runSteps)
#define COUNT_MATCH() (++watch.outputs, watch.power = 1, watch.lambda = 0, watch.savedState = NO_STATE)
#define COUNT_CYCLE() cycleWatch(&watch, state, ring, head, spanL, spanR, runSteps)
#define COUNT_RESTORE(f, i) restored(&watch, (f), (i), depth, action, nextState, stateLimit, ring, head)
#define COUNT_ON_LONG() (watch.onLong = 1, watch.parted = 1)
#else
#define NAME(x) c_engine_##x
#define COUNTS_PARAM
#define COUNTS_ARG
#define COUNT_STEP() ((void)0)
#define COUNT_CARRY_OUT() ((void)0)
#define COUNT_LONG_CARRY_OUT() ((void)0)
#define COUNT_PUSH() ((void)0)
#define COUNT_MOVE(right) ((void)0)
#define COUNT_LONG_ENTERED() ((void)0)
#define RUN_END(kind) ((void)0)
#define COUNT_ENTRY(i) ((void)0)
#define COUNT_MATCH() ((void)0)
#define COUNT_CYCLE() ((void)0)
#define COUNT_RESTORE(f, i) ((void)0)
#define COUNT_ON_LONG() ((void)0)
#endif

enum { UNDEFINED = 4, BUDGET_CEILING = 32000, POLL_EVERY = 2048, RING_LIMIT = 31, LONG_LIMIT = 1279 };

/* Where a search picks the run up. */
enum Start { START_RING_STEP, START_LONG_STEP };

#ifdef C_ENGINE_COUNTS
/* The run going on, as the counting pass follows it. */
struct RunWatch {
  unsigned from;      /* the depth of the frame it was restored from, or 0: the start of a think */
  unsigned entry;     /* that frame's entry */
  unsigned toState0;  /* its alternative goes to state 0 */
  unsigned noWay;     /* C_CLASS_NO_WAY, C_CLASS_NO_WAY_FIRST or 0 */
  unsigned outputs;   /* outputs matched so far */
  unsigned reused;    /* it has met the frame's entry again */
  unsigned onLong;    /* it has reached the long tape */
  /* The tape as seen from the head at the frame, and its span counters. */
  uint32_t frameTape;
  unsigned frameSpanL, frameSpanR;
  /* Brent's cycle finding on the ring since the restore or the last matched
   * output: the configuration saved, the steps until the next one is saved,
   * the steps since it was. */
  unsigned savedState;
  uint32_t savedTape;
  unsigned savedSpanL, savedSpanR;
  unsigned power, lambda;
  uint64_t cycleAt;   /* the steps carried out when a cycle was found; 0: none */
  uint64_t returnAt;  /* the steps carried out when it came back to the frame's configuration; 0: none */
  /* Twin subtrees (c_engine_counts.h): whether the run is in one, as its
   * root (the run of an alternative that writes 1) or restored from a frame
   * in it; where the cell that differs lies from the head (0..31, R
   * positive); the entry that differs; whether the run has parted. Per
   * frame, the same for the frames pushed. */
  unsigned inTwin, twinRoot, offset, twinEntry, parted;
  uint8_t frameInTwin[C_ENGINE_FRAMES], frameOffset[C_ENGINE_FRAMES], frameTwinEntry[C_ENGINE_FRAMES];
  unsigned returnFirst; /* it came back the first time it met the frame's entry again */
};

enum { NO_STATE = 255 };

/* The ring as seen from the head: bit k is the cell k steps to the right. */
static uint32_t fromHead(uint32_t ring, uint32_t head) {
  const unsigned k = (unsigned)__builtin_ctz(head);
  return k == 0 ? ring : ring >> k | ring << (32 - k);
}

static void cycleWatch(struct RunWatch* w, unsigned state, uint32_t ring, uint32_t head, unsigned spanL, unsigned spanR,
                       uint64_t steps) {
  uint32_t tape;
  if (w->from == 0 || w->onLong || w->cycleAt != 0) return;
  tape = fromHead(ring, head);
  if (state == w->savedState && tape == w->savedTape && spanL == w->savedSpanL && spanR == w->savedSpanR) {
    w->cycleAt = steps;
    return;
  }
  if (++w->lambda >= w->power) {
    w->savedState = state;
    w->savedTape = tape;
    w->savedSpanL = spanL;
    w->savedSpanR = spanR;
    w->power *= 2;
    w->lambda = 0;
  }
}

static void pushedInWorld(struct RunWatch* w, unsigned depth) {
  w->frameInTwin[depth] = (uint8_t)(w->inTwin && !w->parted);
  w->frameOffset[depth] = (uint8_t)w->offset;
  w->frameTwinEntry[depth] = (uint8_t)w->twinEntry;
}

static void entryMet(struct RunWatch* w, unsigned i, uint32_t ring, uint32_t head, unsigned spanL, unsigned spanR,
                     uint64_t steps) {
  if (w->inTwin && (w->offset == 0 || i == w->twinEntry)) w->parted = 1;
  if (w->from == 0 || i != w->entry) return;
  if (w->returnAt == 0 && !w->onLong && w->outputs == 0 && fromHead(ring, head) == w->frameTape &&
      spanL == w->frameSpanL && spanR == w->frameSpanR) {
    w->returnAt = steps;
    w->returnFirst = !w->reused;
  }
  w->reused = 1;
}

/* The states (bit n for state n) with a way out within `budget` steps: a
 * path that ends in a step to state 0 or one that meets an undefined entry,
 * entry `excluded` left out, or taken as a way out itself when
 * `excludedIsWay`. */
static uint32_t waysOut(const uint8_t* action, const uint8_t* nextState, unsigned stateLimit, unsigned excluded,
                        int excludedIsWay, unsigned budget) {
  uint32_t reached = 0;
  unsigned e, round;
  if (budget == 0) return 0;
  if (excludedIsWay) reached |= 1u << (excluded / 2);
  for (e = 0; e < stateLimit + 2; ++e)
    if (e != excluded && (action[e] == UNDEFINED || nextState[e] == 0)) reached |= 1u << (e / 2);
  for (round = 1; round < budget; ++round) {
    uint32_t added = reached;
    for (e = 0; e < stateLimit + 2; ++e)
      if (e != excluded && action[e] != UNDEFINED && (reached >> (nextState[e] / 2) & 1)) added |= 1u << (e / 2);
    if (added == reached) break;
    reached = added;
  }
  return reached;
}

/* A run restored from frame f for its entry i: whether the search's way-out
 * test leaves it out, or would with its first read known. */
static void restored(struct RunWatch* w, const struct CFrame* f, unsigned i, unsigned depth, const uint8_t* action,
                     const uint8_t* nextState, unsigned stateLimit, uint32_t ring, uint32_t head) {
  const unsigned s = nextState[i];
  w->from = depth;
  w->entry = i;
  w->toState0 = s == 0;
  w->outputs = 0;
  w->reused = 0;
  w->onLong = 0;
  w->noWay = 0;
  w->frameTape = fromHead(f->ring, f->headMask);
  w->frameSpanL = f->spanL;
  w->frameSpanR = f->spanR;
  w->savedState = NO_STATE;
  w->power = 1;
  w->lambda = 0;
  w->cycleAt = 0;
  w->returnAt = 0;
  w->parted = 0;
  if (w->frameInTwin[depth - 1]) {
    w->inTwin = 1;
    w->twinRoot = 0;
    w->offset = w->frameOffset[depth - 1];
    w->twinEntry = w->frameTwinEntry[depth - 1];
  } else {
    /* An alternative that writes 1: the run is the twin of the one before. */
    w->inTwin = action[i] & 1;
    w->twinRoot = 1;
    w->offset = 0;
    w->twinEntry = i;
  }
  if (s == 0) return;
  if ((waysOut(action, nextState, stateLimit, i, 0, f->budget) >> (s / 2) & 1) == 0) {
    w->noWay = C_CLASS_NO_WAY;
  } else {
    /* The first read: the cell the alternative's move brings under the
     * head, which picks the entry of the first step. After it, the frame's
     * entry counts as a way out, so that what is left is the same for all
     * the frame's alternatives: one look-up per frame and budget. */
    const uint32_t next = action[i] < 2 ? head << 1 | head >> 31 : head >> 1 | head << 31;
    const unsigned e = s + ((ring & next) != 0);
    if (e != i && action[e] != UNDEFINED && nextState[e] != 0 &&
        (waysOut(action, nextState, stateLimit, i, 1, f->budget - 1u) >> (nextState[e] / 2) & 1) == 0)
      w->noWay = C_CLASS_NO_WAY_FIRST;
  }
}

static void classify(struct CEngineCounts* counts, struct RunWatch* w, enum CRunEnd kind, unsigned depth,
                     unsigned stateLimit, uint64_t steps) {
  enum CRunClass c;
  const unsigned full = depth == stateLimit + 1;
  if (w->from == 0) c = C_CLASS_STARTED;
  else if (w->noWay != 0) c = (enum CRunClass)w->noWay;
  else if (depth > w->from) c = C_CLASS_PUSHED;
  else if (kind == C_END_RING_BUDGET || kind == C_END_LONG_BUDGET || kind == C_END_LONG_SPAN)
    c = w->outputs == 0 ? C_CLASS_SILENT_BUDGET : C_CLASS_BUDGET_AFTER;
  else if (kind == C_END_RING_MISMATCH || kind == C_END_LONG_MISMATCH)
    c = w->outputs != 0 ? C_CLASS_MISMATCH_AFTER
        : steps <= 1    ? C_CLASS_MISMATCH_AT_ONCE
        : steps == 2    ? C_CLASS_MISMATCH_STEP_1
                        : C_CLASS_MISMATCH_FIRST;
  else c = C_CLASS_OTHER;
  counts->classRuns[c][full][w->toState0] += 1;
  counts->classSteps[c][full][w->toState0] += steps;
  counts->classReused[c][full][w->toState0] += w->reused;
  counts->classLong[c][full][w->toState0] += w->onLong;
  if (w->from != 0 && w->cycleAt != 0) {
    counts->cycleRuns += 1;
    counts->cycleSteps += steps - w->cycleAt;
    counts->cycleOther += kind != C_END_RING_BUDGET;
  }
  if (w->from != 0 && w->returnAt != 0) {
    counts->returnRuns += 1;
    counts->returnSteps += steps - w->returnAt;
    counts->returnOther += kind != C_END_RING_BUDGET;
    counts->returnFirst += w->returnFirst;
  }
  if (w->from != 0 && w->inTwin && !w->twinRoot && c != C_CLASS_NO_WAY) {
    counts->twinSubtreeRuns += 1;
    counts->twinSubtreeSteps += steps;
    counts->twinSameRuns += !w->parted;
    counts->twinSameSteps += w->parted ? 0 : steps;
  }
  if (w->from != 0 && (w->cycleAt != 0 || w->returnAt != 0)) {
    const uint64_t at = w->cycleAt == 0                                  ? w->returnAt
                        : w->returnAt == 0 || w->cycleAt < w->returnAt ? w->cycleAt
                                                                        : w->returnAt;
    counts->eitherRuns += 1;
    counts->eitherSteps += steps - at;
  }
  w->from = 0;
  w->inTwin = 0;
}

static void runEnded(struct CEngineCounts* counts, enum CRunEnd kind, unsigned depth, unsigned topState,
                     uint64_t steps) {
  unsigned length = 0;
  while (length + 1 < C_COUNT_LENGTHS && (steps >> length) != 0) ++length;
  counts->runs[kind][depth] += 1;
  counts->runSteps[kind][depth] += steps;
  counts->runsByStates[kind][topState / 2] += 1;
  counts->stepsByStates[kind][topState / 2] += steps;
  counts->runsByLength[kind][length] += 1;
  counts->stepsByLength[kind][length] += steps;
}
#endif

static uint16_t grown(uint16_t budget, uint16_t produced) {
  unsigned sum = budget + 4u * (produced + 2u);
  return (uint16_t)(sum > BUDGET_CEILING ? BUDGET_CEILING : sum);
}

void NAME(new_game)(struct CGame* g, int level) {
  int i;
  for (i = 1; i < C_ENGINE_TABLE; ++i) g->action[i] = UNDEFINED;
  g->action[0] = 1;
  g->nextState[0] = 2;
  g->ring = 8;
  g->head = 16;
  memset(g->tape, 0, sizeof g->tape);
  g->headWord = 0;
  g->headMask = 0;
  g->state = 2;
  g->readBit = 0;
  g->budget = 7;
  g->spanR = 1;
  g->spanL = 0;
  g->longTape = 0;
  g->topState = 2;
  g->stateLimit = (uint16_t)(2 * level);
  g->produced = 0;
  g->given = 0;
  g->depth = 0;
}

/* The search from `start` until a prognosis, an interrupt or the end. */
static enum CThinkResult search(struct CGame* g, enum Start start COUNTS_PARAM) {
  uint8_t* const action = g->action;
  uint8_t* const nextState = g->nextState;
  uint16_t* const tape = g->tape;
  const uint8_t* const row = g->row;
  uint32_t ring = g->ring;
  uint32_t head = g->head;
  unsigned headWord = g->headWord;
  unsigned headMask = g->headMask;
  unsigned state = g->state;
  unsigned bit = g->readBit;
  unsigned budget = g->budget;
  unsigned spanR = g->spanR;
  unsigned spanL = g->spanL;
  unsigned topState = g->topState;
  const unsigned stateLimit = g->stateLimit;
  unsigned produced = g->produced;
  const unsigned given = g->given;
  unsigned depth = g->depth;
  unsigned i, c, before;
  enum CThinkResult result;
#ifdef C_ENGINE_COUNTS
  uint64_t runSteps = 0;
  struct RunWatch watch;
  memset(&watch, 0, sizeof watch);
#endif

  if (start == START_LONG_STEP) goto longStepFirst;
  goto ringStepFirst;

  /* ---- a step on the ring ---- */
ringStep:
  COUNT_STEP();
  COUNT_CYCLE();
ringStepFirst:
  if (budget == 0) {
    RUN_END(C_END_RING_BUDGET);
    goto backtrack;
  }
  --budget;
  bit = (ring & head) != 0;
  i = state + bit;
  COUNT_ENTRY(i);
  if (action[i] == UNDEFINED) {
    /* A choice point: the run as it stands, then the first alternative, 0R0. */
    struct CFrame* f = &g->frames[depth];
    COUNT_PUSH();
    if (head > 0xFFFF) {
      f->ring = ring >> 16 | ring << 16;
      f->headMask = (uint16_t)(head >> 16);
    } else {
      f->ring = ring;
      f->headMask = (uint16_t)head;
    }
    f->spanL = (uint16_t)spanL;
    f->spanR = (uint16_t)spanR;
    f->budget = (uint16_t)budget;
    f->produced = (uint16_t)produced;
    f->topState = (uint8_t)topState;
    f->entry = (uint8_t)i;
    ++depth;
    action[i] = 0;
    nextState[i] = 0;
  }
ringCarryOut:
  COUNT_CARRY_OUT();
  c = action[i];
  if (c & 1)
    ring |= head;
  else
    ring &= ~head;
  if (c < 2) {
    before = spanL;
    head = head << 1 | head >> 31;
    COUNT_MOVE(1);
    if (c == 1 || spanR != 0) ++spanR;
    if (spanL != 0) --spanL;
    if (before == 0 && spanR > RING_LIMIT) goto enterLongTape;
  } else {
    before = spanR;
    head = head >> 1 | head << 31;
    COUNT_MOVE(0);
    if (spanR != 0) --spanR;
    if (c == 3 || spanL != 0) ++spanL;
    if (before == 0 && spanL > RING_LIMIT) goto enterLongTape;
  }
  state = nextState[i];
  if (state != 0) goto ringStep;
  /* An output on the ring. */
  if (given <= produced) goto prognosis;
  if (row[produced] == bit) {
    COUNT_MATCH();
    ++produced;
    budget = grown((uint16_t)budget, (uint16_t)produced);
    goto ringStep;
  }
  /* A mismatch: the 1st, 2049th, ... since start-up polls the keyboard. */
  if ((g->pollCounter++ & (POLL_EVERY - 1)) == 0 && g->ctrlC != 0 && g->ctrlC(g->context)) {
    g->given = (uint16_t)produced;
    RUN_END(C_END_INTERRUPTED);
    result = C_INTERRUPTED;
    goto done;
  }
  RUN_END(C_END_RING_MISMATCH);
  goto backtrack;

enterLongTape: {
  /* The ring laid out on the long tape, the farthest 1 32 cells behind the
   * head; the step ends there. */
  const unsigned h = head > 0xFFFF;
  const unsigned m = h ? head >> 16 : head;
  const unsigned headBits = h ? ring >> 16 : ring & 0xFFFF;
  COUNT_LONG_ENTERED();
  COUNT_ON_LONG();
  tape[3] = (uint16_t)(h ? ring & 0xFFFF : ring >> 16);
  if (c < 2) {
    tape[2] = (uint16_t)(headBits & (m - 1));
    tape[4] = (uint16_t)(headBits & ~(m - 1));
    headWord = 2;
  } else {
    tape[2] = (uint16_t)(headBits & (2 * m - 1));
    tape[4] = (uint16_t)(headBits & ~(2 * m - 1));
    headWord = 4;
  }
  headMask = m;
  tape[0] = 0;
  tape[1] = 0;
  g->longTape = 1;
  goto longNextState;
}

  /* ---- a step on the long tape ---- */
longStep:
  COUNT_STEP();
longStepFirst:
  if (budget == 0) {
    RUN_END(C_END_LONG_BUDGET);
    goto leaveLongTape;
  }
  --budget;
  bit = (tape[headWord] & headMask) != 0;
  i = state + bit;
  COUNT_ENTRY(i);
  c = action[i];
  if (c == UNDEFINED) {
    RUN_END(C_END_LONG_UNDEFINED);
    goto leaveLongTape;
  }
  COUNT_LONG_CARRY_OUT();
  if (c & 1)
    tape[headWord] |= (uint16_t)headMask;
  else
    tape[headWord] &= (uint16_t)~headMask;
  if (c < 2) {
    before = spanL;
    if (headMask == 0x8000) {
      headMask = 1;
      headWord = headWord == 0 ? C_ENGINE_TAPE_WORDS - 1 : headWord - 1;
    } else {
      headMask <<= 1;
    }
    if (c == 1 || spanR != 0) ++spanR;
    if (spanL != 0) --spanL;
    if (before == 0 && spanR > LONG_LIMIT) {
      RUN_END(C_END_LONG_SPAN);
      goto leaveLongTape;
    }
  } else {
    before = spanR;
    if (headMask == 1) {
      headMask = 0x8000;
      headWord = headWord == C_ENGINE_TAPE_WORDS - 1 ? 0 : headWord + 1;
    } else {
      headMask >>= 1;
    }
    if (spanR != 0) --spanR;
    if (c == 3 || spanL != 0) ++spanL;
    if (before == 0 && spanL > LONG_LIMIT) {
      RUN_END(C_END_LONG_SPAN);
      goto leaveLongTape;
    }
  }
longNextState:
  state = nextState[i];
  if (state != 0) goto longStep;
  /* An output on the long tape: no poll at a mismatch. */
  if (given <= produced) goto prognosis;
  if (row[produced] == bit) {
    COUNT_MATCH();
    ++produced;
    budget = grown((uint16_t)budget, (uint16_t)produced);
    goto longStep;
  }
  RUN_END(C_END_LONG_MISMATCH);

leaveLongTape:
  memset(tape + 2, 0, (C_ENGINE_TAPE_WORDS - 2) * sizeof tape[0]);
  g->longTape = 0;

  /* ---- the next alternative of the newest choice point ---- */
backtrack:
  for (;;) {
    struct CFrame* f;
    unsigned frameTop;
    if (depth == 0) {
      result = C_EXHAUSTED;
      goto done;
    }
    f = &g->frames[depth - 1];
    i = f->entry;
    frameTop = f->topState;
    if (action[i] < 3) {
      ++action[i];
    } else if (nextState[i] < frameTop) {
      nextState[i] = (uint8_t)(nextState[i] + 2);
      action[i] = 0;
    } else if (nextState[i] == frameTop && frameTop < stateLimit) {
      /* A fresh state: the next number after the highest one brought in. */
      nextState[i] = (uint8_t)(frameTop + 2);
      topState = frameTop + 2;
      action[i] = 0;
    } else {
      action[i] = UNDEFINED;
      --depth;
      topState = frameTop;
      continue;
    }
    /* The run as it was when the entry was met; the head's word is the low half. */
    ring = f->ring;
    head = f->headMask;
    spanL = f->spanL;
    spanR = f->spanR;
    budget = f->budget;
    produced = f->produced;
    bit = i & 1;
    state = i - bit;
    COUNT_RESTORE(f, i);
    goto ringCarryOut;
  }

prognosis:
  RUN_END(C_END_PROGNOSIS);
  result = C_PROGNOSIS;

done:
  g->ring = ring;
  g->head = head;
  g->headWord = (uint16_t)headWord;
  g->headMask = (uint16_t)headMask;
  g->state = (uint16_t)state;
  g->readBit = (uint16_t)bit;
  g->budget = (uint16_t)budget;
  g->spanR = (uint16_t)spanR;
  g->spanL = (uint16_t)spanL;
  g->topState = (uint16_t)topState;
  g->produced = (uint16_t)produced;
  g->depth = (uint16_t)depth;
  return result;
}

enum CThinkResult NAME(think)(struct CGame* g COUNTS_PARAM) { return search(g, START_RING_STEP COUNTS_ARG); }

enum CThinkResult NAME(next_digit)(struct CGame* g COUNTS_PARAM) {
  ++g->produced;
  g->budget = grown(g->budget, g->produced);
  return search(g, g->longTape ? START_LONG_STEP : START_RING_STEP COUNTS_ARG);
}
