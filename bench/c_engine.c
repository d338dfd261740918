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
#define COUNT_PUSH() (++counts->pushes[depth])
#define COUNT_LONG_ENTERED() (++counts->longEntered)
#define RUN_END(kind) (runEnded(counts, (kind), depth, topState, runSteps), runSteps = 0)
#else
#define NAME(x) c_engine_##x
#define COUNTS_PARAM
#define COUNTS_ARG
#define COUNT_STEP() ((void)0)
#define COUNT_CARRY_OUT() ((void)0)
#define COUNT_LONG_CARRY_OUT() ((void)0)
#define COUNT_PUSH() ((void)0)
#define COUNT_LONG_ENTERED() ((void)0)
#define RUN_END(kind) ((void)0)
#endif

enum { UNDEFINED = 4, BUDGET_CEILING = 32000, POLL_EVERY = 2048, RING_LIMIT = 31, LONG_LIMIT = 1279 };

/* Where a search picks the run up. */
enum Start { START_RING_STEP, START_LONG_STEP };

#ifdef C_ENGINE_COUNTS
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
#endif

  if (start == START_LONG_STEP) goto longStepFirst;
  goto ringStepFirst;

  /* ---- a step on the ring ---- */
ringStep:
  COUNT_STEP();
ringStepFirst:
  if (budget == 0) {
    RUN_END(C_END_RING_BUDGET);
    goto backtrack;
  }
  --budget;
  bit = (ring & head) != 0;
  i = state + bit;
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
    if (c == 1 || spanR != 0) ++spanR;
    if (spanL != 0) --spanL;
    if (before == 0 && spanR > RING_LIMIT) goto enterLongTape;
  } else {
    before = spanR;
    head = head >> 1 | head << 31;
    if (spanR != 0) --spanR;
    if (c == 3 || spanL != 0) ++spanL;
    if (before == 0 && spanL > RING_LIMIT) goto enterLongTape;
  }
  state = nextState[i];
  if (state != 0) goto ringStep;
  /* An output on the ring. */
  if (given <= produced) goto prognosis;
  if (row[produced] == bit) {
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
