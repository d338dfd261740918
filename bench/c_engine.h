/* The yardstick: the plain engine written again as a careful, direct C
 * program, the way a competent programmer would port its definition to C
 * without any of the search's tricks. One thread; the run's registers in
 * locals while it steps, the transition table as two small arrays, the
 * 32-cell ring as one 32-bit word and the long tape as 80 words of 16 bits.
 * It makes exactly the plain engine's runs, in its order, so the same
 * prognoses, machines and step counts (bench/engine_bench.cpp checks them).
 *
 * Built twice from the same source: as the yardstick (c_engine_*), and with
 * C_ENGINE_COUNTS defined as the counting pass (c_engine_counting_*), which
 * also counts the steps the plain engine's Tally counts and sorts every run
 * by how it ended and the depth of the choice stack (c_engine_counts.h). */
#ifndef TMGUESS_BENCH_C_ENGINE_H
#define TMGUESS_BENCH_C_ENGINE_H

#include <stdint.h>

#include "c_engine_counts.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { C_ENGINE_TABLE = 40, C_ENGINE_TAPE_WORDS = 80, C_ENGINE_FRAMES = 40, C_ENGINE_ROW = 560 };

/* How a think ended. */
enum CThinkResult { C_PROGNOSIS, C_INTERRUPTED, C_EXHAUSTED };

/* One choice point: the ring run when its entry was met (symbol read,
 * budget lowered, nothing written). */
struct CFrame {
  uint32_t ring;      /* the ring, turned so that the head's word is the low half */
  uint16_t headMask;  /* the head's bit in the low half */
  uint16_t spanL, spanR;
  uint16_t budget;    /* stepBudget, already lowered */
  uint16_t produced;  /* producedCount */
  uint8_t topState;   /* topState when the entry was met, stored doubled */
  uint8_t entry;      /* the table index the frame enumerates */
};

/* A game: every variable the engine keeps between thinks. */
struct CGame {
  uint8_t action[C_ENGINE_TABLE];    /* 0..3, or 4 = undefined */
  uint8_t nextState[C_ENGINE_TABLE]; /* stored doubled */
  uint32_t ring;                     /* ring phase: cells 0..31, Tape word 0 in the low half */
  uint32_t head;                     /* ring phase: the head's bit of `ring` */
  uint16_t tape[C_ENGINE_TAPE_WORDS];/* long-tape phase */
  uint16_t headWord, headMask;       /* long-tape phase: the head */
  uint16_t state;                    /* currentState, stored doubled */
  uint16_t readBit;
  uint16_t budget;                   /* stepBudget */
  uint16_t spanR, spanL;
  uint16_t longTape;                 /* 0 = ring phase, 1 = long-tape phase */
  uint16_t topState, stateLimit;     /* stored doubled */
  uint16_t produced;                 /* producedCount */
  uint16_t given;                    /* givenLength */
  uint16_t pollCounter;
  uint16_t depth;                    /* frames on the stack */
  struct CFrame frames[C_ENGINE_FRAMES];
  uint8_t row[C_ENGINE_ROW];
  /* Asked at the polls that fall due; returns nonzero when it took Ctrl-C.
   * Null: no keyboard. */
  int (*ctrlC)(void* context);
  void* context;
};

/* The yardstick. */
void c_engine_new_game(struct CGame* g, int level);
enum CThinkResult c_engine_think(struct CGame* g);
enum CThinkResult c_engine_next_digit(struct CGame* g);

/* The counting pass: the same, counting into `counts`. */
void c_engine_counting_new_game(struct CGame* g, int level);
enum CThinkResult c_engine_counting_think(struct CGame* g, struct CEngineCounts* counts);
enum CThinkResult c_engine_counting_next_digit(struct CGame* g, struct CEngineCounts* counts);

#ifdef __cplusplus
}
#endif

#endif
