import { Component, type ErrorInfo, type ReactNode } from "react";

interface RenderErrorBoundaryProps {
  children: ReactNode;
  /** How the reload button starts the interface again; the page's own reload unless a test says otherwise. */
  reload?: () => void;
}

interface RenderErrorBoundaryState {
  message: string | undefined;
}

function messageOf(error: unknown): string {
  const message = (error as { message?: unknown } | null | undefined)?.message;
  return typeof message === "string" && message !== "" ? message : String(error);
}

/**
 * Replaces a screen that failed to render with the failure and a way to start again. The screens
 * below are gone with their effects, so nothing more is saved until the reload.
 */
export class RenderErrorBoundary extends Component<RenderErrorBoundaryProps, RenderErrorBoundaryState> {
  state: RenderErrorBoundaryState = { message: undefined };

  static getDerivedStateFromError(error: unknown): RenderErrorBoundaryState {
    return { message: messageOf(error) };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error("画面の表示中にエラーが起きました", error, info.componentStack);
  }

  render() {
    if (this.state.message === undefined) return this.props.children;
    const reload = this.props.reload ?? (() => window.location.reload());
    return (
      <div className="renderError" role="alert">
        <h1>画面を表示できませんでした</h1>
        <p>表示中にエラーが起きました。保存済みのデータは変更していません。</p>
        <pre>{this.state.message}</pre>
        <button type="button" className="primary" onClick={reload}>
          再読み込み
        </button>
      </div>
    );
  }
}
