#pragma once
// MZRAnimationState: the play state shared by animation groups and players.

enum MZRAnimationState : unsigned {
  MZRAnimationStateNeverPlayed = 0,
  MZRAnimationStateIdle = 1,
  MZRAnimationStatePlaying = 2,
  MZRAnimationStateStopping = 3,
};
