// What the pointer does on the stage, as gestures: hovering, a drag that pans, a click (a press
// that hardly moved, with shift or not), a lasso drawn by a drag with shift, the wheel's zoom.
// PointerGestures is fed stage pixels and calls its handlers, so that its rules are tested apart
// from the page; capturePointer feeds it an element's pointer and wheel events.

// A press that moves less than this many pixels is a click.
export const CLICK_SLOP = 4;

// The zoom factor of a wheel turn: deltaY in pixels, or in lines when deltaMode is 1.
export const wheelFactor = (deltaY, deltaMode) => {
  const delta = deltaMode === 1 ? deltaY * 33 : deltaY;
  return Math.exp(-Math.max(-400, Math.min(400, delta)) * 0.0025);
};

// handlers: hover(sx, sy) while no button is down, leave() when the pointer leaves undragged,
// panStart(sx, sy) and pan(dx, dy) as a drag moves, lasso(points) as a lasso grows,
// lassoEnd(points) when one is released, click(sx, sy, shift), end() after every press, and
// zoom(sx, sy, factor). Those not given are not called.
export class PointerGestures {
  constructor(handlers) {
    this.on = handlers;
    this.drag = null;
  }

  get dragging() {
    return this.drag !== null;
  }

  call(name, ...values) {
    this.on[name]?.(...values);
  }

  // A press of a button: only the main one (0) starts a gesture; true when it did.
  down(sx, sy, shift, button = 0) {
    if (button !== 0) return false;
    this.drag = {
      sx, sy, lastX: sx, lastY: sy, moved: false, shift, lasso: shift ? [[sx, sy]] : null,
    };
    return true;
  }

  move(sx, sy) {
    const { drag } = this;
    if (!drag) {
      this.call('hover', sx, sy);
      return;
    }
    if (!drag.moved && Math.hypot(sx - drag.sx, sy - drag.sy) < CLICK_SLOP) return;
    if (drag.lasso) {
      drag.moved = true;
      drag.lasso.push([sx, sy]);
      this.call('lasso', drag.lasso);
      return;
    }
    if (!drag.moved) {
      drag.moved = true;
      this.call('panStart', sx, sy);
    }
    this.call('pan', sx - drag.lastX, sy - drag.lastY);
    drag.lastX = sx;
    drag.lastY = sy;
  }

  // The press ends: released (up) or taken away by the browser (cancelled), which makes neither
  // a click nor a lasso.
  end(sx, sy, released) {
    const { drag } = this;
    if (!drag) return;
    if (released && drag.lasso && drag.moved) this.call('lassoEnd', drag.lasso);
    else if (released && !drag.moved) this.call('click', sx, sy, drag.shift);
    this.drag = null;
    this.call('end');
  }

  leave() {
    if (!this.drag) this.call('leave');
  }

  wheel(sx, sy, deltaY, deltaMode) {
    this.call('zoom', sx, sy, wheelFactor(deltaY, deltaMode));
  }
}

// Feeds gestures with element's pointer and wheel events, in pixels from its top left; a press
// captures the pointer, so that a drag goes on outside the element.
export const capturePointer = (element, gestures) => {
  const local = (event) => {
    const box = element.getBoundingClientRect();
    return [event.clientX - box.left, event.clientY - box.top];
  };
  element.addEventListener('pointerdown', (event) => {
    const [sx, sy] = local(event);
    if (gestures.down(sx, sy, event.shiftKey, event.button)) {
      element.setPointerCapture(event.pointerId);
    }
  });
  element.addEventListener('pointermove', (event) => gestures.move(...local(event)));
  const end = (event) => gestures.end(...local(event), event.type === 'pointerup');
  element.addEventListener('pointerup', end);
  element.addEventListener('pointercancel', end);
  element.addEventListener('pointerleave', () => gestures.leave());
  element.addEventListener('wheel', (event) => {
    event.preventDefault();
    gestures.wheel(...local(event), event.deltaY, event.deltaMode);
  }, { passive: false });
};
