import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { lengthWithin } from '../src/renderer.js';

const box = { x0: 0, y0: 0, x1: 10, y1: 5 };
const close = (actual, expected, what) => assert.ok(Math.abs(actual - expected) < 1e-9, `${what}: ${actual} != ${expected}`);

describe('Renderer', () => {
  test('a line counts only its length within the picture\'s area', () => {
    for (const [ax, ay, bx, by, expected] of [
      [1, 1, 4, 5, 5], // inside, touching an edge
      [-5, 2, 15, 2, 10], // across
      [5, -1, 5, 8, 5], // across the other way
      [-3, -1, 1, 1, Math.hypot(1, 0.5)], // in from outside
      [20, 1, 30, 1, 0], // beside it
      [-1, 6, 11, 6, 0], // past it, parallel
      [-2, 4, 4, -8, 0], // by a corner
      [3, 3, 3, 3, 0], // a point
      [10, 0, 10, 5, 5], // on its side
    ]) {
      close(lengthWithin(ax, ay, bx, by, box), expected, `(${ax}, ${ay})-(${bx}, ${by})`);
      close(lengthWithin(bx, by, ax, ay, box), expected, `(${bx}, ${by})-(${ax}, ${ay})`);
    }
  });

  test('the length within matches a count of points along the line', () => {
    let seed = 7;
    const random = () => {
      seed = (seed * 48271) % 2147483647;
      return (seed / 2147483647) * 30 - 10;
    };
    for (let i = 0; i < 200; i += 1) {
      const [ax, ay, bx, by] = [random(), random(), random(), random()];
      const steps = 4000;
      let inside = 0;
      for (let s = 0; s < steps; s += 1) {
        const t = (s + 0.5) / steps;
        const x = ax + t * (bx - ax);
        const y = ay + t * (by - ay);
        if (x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1) inside += 1;
      }
      const expected = (inside / steps) * Math.hypot(bx - ax, by - ay);
      assert.ok(Math.abs(lengthWithin(ax, ay, bx, by, box) - expected) <= Math.hypot(bx - ax, by - ay) / 1000,
        `(${ax}, ${ay})-(${bx}, ${by})`);
    }
  });
});
