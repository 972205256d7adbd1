import { TriangleAlert } from "lucide-react";
import type { SaveProblem } from "../../store/appState";

interface SaveProblemNoticeProps {
  problem: SaveProblem;
  reload: () => void;
}

/** Stays on screen until the latest changes are stored; a window that stopped writing offers a reload. */
export function SaveProblemNotice({ problem, reload }: SaveProblemNoticeProps) {
  return (
    <div className="saveProblem" role="alert">
      <TriangleAlert />
      <p>
        <b>{problem.message}</b>
        {!problem.stopped && <small>保存を繰り返し試みています。保存できるとこの表示は消えます。</small>}
      </p>
      {problem.stopped && (
        <button type="button" onClick={reload}>
          再読み込み
        </button>
      )}
    </div>
  );
}
